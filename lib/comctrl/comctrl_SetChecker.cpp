#include "comctrl_SetChecker.h"
