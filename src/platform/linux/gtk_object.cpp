#include "platform/linux/gtk_object.h"

#include <glib-object.h>

namespace kavren::gtk {

void* ref_object(void* object) { return g_object_ref(object); }
void unref_object(void* object) { g_object_unref(object); }

}  // namespace kavren::gtk
