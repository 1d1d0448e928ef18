// The shell must not reach the composition above it.
#include "startup/context_builder.h"
