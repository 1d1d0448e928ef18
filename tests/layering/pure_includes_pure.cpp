// The pure layer reaches its own headers.
#include "acl/authority.h"
