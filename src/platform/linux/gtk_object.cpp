/*
 * GLib calls behind ObjectRef and SourceId; remove zeroes the id, so repeating it does nothing.
 */
#include "platform/linux/gtk_object.h"

#include <glib-object.h>

namespace kavren::gtk {

void* ref_object(void* object) { return g_object_ref(object); }
void unref_object(void* object) { g_object_unref(object); }

void SourceId::remove() {
  if (id_ != 0) g_source_remove(id_);
  id_ = 0;
}

}  // namespace kavren::gtk
