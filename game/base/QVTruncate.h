// A float cut toward zero to an int, saturated at the int range: script
// numbers and level-map values can lie past it, and a float that does not
// fit has no int to truncate to. NaN gives 0.
#pragma once

int QVTruncateToInt(float value);
