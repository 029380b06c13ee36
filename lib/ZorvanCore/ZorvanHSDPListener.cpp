#include "ZorvanHSDPListener.h"

namespace ZORVAN {

ZorvanHSDPListener& ZorvanHSDPListener::getInstance()
{
    // Function-local static: built once even when two threads ask at once.
    static ZorvanHSDPListener listener;
    return listener;
}

}  // namespace ZORVAN
