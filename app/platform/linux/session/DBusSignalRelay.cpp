#include "platform/linux/session/DBusSignalRelay.h"
