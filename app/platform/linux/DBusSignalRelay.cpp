#include "platform/linux/DBusSignalRelay.h"
