#include "checkout.h"

#include <iostream>
#include <limits>

#include "console.h"
#include "pricereader.h"
#include "product.h"

namespace {

const unsigned short promptcolour = 0x09;   // light blue
const unsigned short resultcolour = 0x0A;   // light green
const unsigned short questioncolour = 0x0D; // light magenta
const unsigned short errorcolour = 0x0C;    // light red
const unsigned short closingcolour = 0x0B;  // light cyan

void invalidinput()
{
	setcolor(errorcolour);
	std::cout << "Invalid input!\a" << std::endl;
}

// Writes the prompt and reads one number, asking again after each one that
// cannot be read.  False when the input ends, cannot be read at all (a closed
// descriptor leaves the stream bad, not at its end) or the output fails first;
// the prompt's line is then closed in the closing colour.
template <typename T>
bool asknumber(const char *prompt, T &value)
{
	std::cout << prompt;
	while (!(std::cin >> value)) {
		if (std::cin.eof() || std::cin.bad() || !std::cout) {
			setcolor(closingcolour);
			std::cout << '\n';
			return false;
		}
		std::cin.clear();
		invalidinput();
		std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
		setcolor(promptcolour);
		std::cout << prompt;
	}
	return bool(std::cout);
}

// Reads discount choices until a valid one; false when the input ends or the
// output fails first.
bool discount(double total)
{
	char choice;
	while (std::cin >> choice && std::cout) {
		setcolor(resultcolour);
		if (choice == '1' || choice == '5') {
			double factor = choice == '1' ? 0.9 : 0.5;
			std::cout << "The sum after discount: "
			          << product(total, factor) << "\n\n";
			return true;
		}
		if (choice == 'n' || choice == 'N')
			return true;
		invalidinput();
		setcolor(questioncolour);
	}
	setcolor(closingcolour);
	return false;
}

bool item()
{
	double price;
	int quantity;

	setcolor(promptcolour);
	if (!asknumber("Enter the price of the item: ", price) ||
	    !asknumber("Enter the quantity: ", quantity))
		return false;
	double total = product(quantity, price);
	setcolor(resultcolour);
	std::cout << "The sum: " << total << std::endl;
	setcolor(questioncolour);
	std::cout << "Discount? (1=10% / 5=50% / n=no dis.)" << std::endl;
	return discount(total);
}

void pauseatend()
{
	setcolor(closingcolour);
	std::cout << "Press any key to continue . . . " << std::flush;
	if (std::cout)
		waitforkey();
	std::cout << '\n';
}

int finish(int status)
{
	if (!std::cout.flush() || outputlost()) {
		std::cerr << "checkout: cannot write the output\n";
		return 2;
	}
	if (status != 0)
		std::cerr << "checkout: input ended before the checkout was complete\n";
	return status;
}

} // namespace

int checkout()
{
	int count;

	usepricereader(std::cin);
	setcolor(promptcolour);
	std::cout << "How many things is the customer buying?" << std::endl;
	if (!asknumber("-->: ", count))
		return finish(1);
	for (int i = 0; i < count; i++)
		if (!item())
			return finish(1);
	pauseatend();
	return finish(0);
}
