// Uses only rooms below it and its own.
#pragma once

#include "console/console.h"
#include "files/month_record.h"
#include "platform/keys.h"
