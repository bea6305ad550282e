// Reaches up the column, past what files may use.
#pragma once

#include "console/console.h"
#include "editors/editor_run.h"
