// The interfaces know nothing of the host that implements them; a host room knows no other.
#pragma once

#include "platform/keys.h"
#include "platform/linux/terminal/terminal.h"
