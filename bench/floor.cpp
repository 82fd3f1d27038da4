// The same dialogue written with plain C stdio and the same flush points:
// the reference for what the hardware allows.  No colour, no checks beyond
// stopping at the end of the input.

#include <cstdio>

static double product(double a, double b)
{
	return static_cast<double>(static_cast<long double>(a) * b);
}

// What std::cin's tie does before every read.
static void prompt(const char *text)
{
	std::fputs(text, stdout);
	std::fflush(stdout);
}

static void line(const char *text)
{
	std::puts(text);
	std::fflush(stdout);
}

int main()
{
	int count, quantity;
	double price;
	char choice;

	line("How many things is the customer buying?");
	prompt("-->: ");
	if (std::scanf("%d", &count) != 1)
		return 1;
	for (int i = 0; i < count; i++) {
		prompt("Enter the price of the item: ");
		if (std::scanf("%lf", &price) != 1)
			return 1;
		prompt("Enter the quantity: ");
		if (std::scanf("%d", &quantity) != 1)
			return 1;
		double total = product(quantity, price);
		std::printf("The sum: %g\n", total);
		std::fflush(stdout);
		line("Discount? (1=10% / 5=50% / n=no dis.)");
		for (;;) {
			std::fflush(stdout);
			if (std::scanf(" %c", &choice) != 1)
				return 1;
			if (choice == '1' || choice == '5') {
				std::printf("The sum after discount: %g\n\n",
				            product(total, choice == '1' ? 0.9 : 0.5));
				break;
			}
			if (choice == 'n' || choice == 'N')
				break;
			line("Invalid input!\a");
		}
	}
	prompt("Press any key to continue . . . ");
	std::getchar();
	std::putchar('\n');
	return std::fclose(stdout) != 0;
}
