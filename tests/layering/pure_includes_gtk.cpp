// The pure layer must not reach GTK.
#include <gtk/gtk.h>
