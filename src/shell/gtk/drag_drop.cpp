// Files dragged onto the window. GTK reports a drag in pieces (motion, data, drop, leave; a leave
// also comes right before every drop); they are turned into the enter, drop and leave events the
// backend routes.
#include <string>
#include <vector>

#include "shell/gtk/application.h"

namespace tessel::shell {

namespace {

std::vector<std::string> dropped_paths(GtkSelectionData* data)
{
    std::vector<std::string> paths;
    gchar** uris = data ? gtk_selection_data_get_uris(data) : nullptr;
    for (gchar** uri = uris; uri && *uri; ++uri) {
        if (char* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
            paths.emplace_back(path);
            g_free(path);
        }
    }
    g_strfreev(uris);
    return paths;
}

}

gboolean GtkApplication::on_drag_motion(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer data)
{
    auto* self = static_cast<GtkApplication*>(data);
    if (self->m_leave_source) {
        g_source_remove(self->m_leave_source);
        self->m_leave_source = 0;
    }
    return FALSE; // WebKit goes on to handle the motion (and asks for the data, which announces the drag).
}

void GtkApplication::on_drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer data)
{
    auto* self = static_cast<GtkApplication*>(data);
    // GTK sends "drag-leave" right before "drag-drop" too; only a leave not followed by a drop counts.
    if (self->m_leave_source)
        g_source_remove(self->m_leave_source);
    self->m_leave_source = g_timeout_add(50, [](gpointer data) -> gboolean {
        auto* self = static_cast<GtkApplication*>(data);
        self->m_leave_source = 0;
        if (!self->m_drop_pending && self->m_drag_announced) {
            self->m_drag_announced = false;
            if (self->m_options.drag_drop)
                self->m_options.drag_drop({ DragDrop::Kind::Leave, {} });
        }
        return G_SOURCE_REMOVE;
    }, self);
}

gboolean GtkApplication::on_drag_drop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer data)
{
    static_cast<GtkApplication*>(data)->m_drop_pending = true;
    return FALSE;
}

void GtkApplication::on_drag_data_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* selection, guint, guint, gpointer data)
{
    auto* self = static_cast<GtkApplication*>(data);
    auto paths = dropped_paths(selection);
    if (self->m_drop_pending) {
        self->m_drop_pending = false;
        self->m_drag_announced = false;
        if (self->m_leave_source) {
            g_source_remove(self->m_leave_source);
            self->m_leave_source = 0;
        }
        if (self->m_options.drag_drop)
            self->m_options.drag_drop({ DragDrop::Kind::Drop, std::move(paths) });
    } else if (!self->m_drag_announced && !paths.empty()) {
        self->m_drag_announced = true;
        if (self->m_options.drag_drop)
            self->m_options.drag_drop({ DragDrop::Kind::Enter, std::move(paths) });
    }
}

}
