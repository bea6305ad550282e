// A folder the map does not name.
#pragma once
