/*
 * Hands the wait to WaitSlices in whole slices: 105 ms gives 10.
 */
#include "platform/WaitPumping.h"

#include "platform/MessagePump.h"

void WaitPumping(int milliseconds)
{
    if (milliseconds >= 10)
        WaitSlices(milliseconds / 10);
}
