// Looks up a window's widgets the way a user sees them: by their label.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include <cstring>

inline Fl_Widget* find_widget(Fl_Group* group, const char* label) {
    for (int i = 0; i < group->children(); ++i) {
        Fl_Widget* child = group->child(i);
        if (child->label() && std::strcmp(child->label(), label) == 0)
            return child;
        if (Fl_Group* inner = child->as_group())
            if (Fl_Widget* found = find_widget(inner, label))
                return found;
    }
    return nullptr;
}

// The shown windows, counted the toolkit's way.
inline int shown_window_count() {
    int count = 0;
    for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window))
        ++count;
    return count;
}
