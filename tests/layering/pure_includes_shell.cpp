// The pure layer must not reach the shell.
#include "bridge/view_state.h"
