#include "programmain.h"

int main()
{
    return runProgram();
}
