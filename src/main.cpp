#include "programmain.h"
#include "tools/platform/native.h"

int main(int argc, char** argv)
{
    return native::finishProcess(runProgram(argc, argv));
}
