// The least a C++ program costs to start and end, built as checkout is.
int main()
{
	return 0;
}
