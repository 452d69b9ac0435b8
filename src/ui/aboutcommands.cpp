#include "aboutcommands.h"
