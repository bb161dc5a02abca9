// Must not build: the serial port is below the session core.
#include "core/Session.h"
