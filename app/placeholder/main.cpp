/*
 * Prints one fixed notice and exits with 0, even if printing fails.
 */
#include <cstdio>

int main()
{
    std::puts("QZ editor: the libraries are built; the editor window does not exist yet.");
    return 0;
}
