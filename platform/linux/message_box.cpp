// The program's one message box, as an FLTK alert.
#include "platform/error_box.h"
#include "platform/win32_api.h"

#include <FL/Enumerations.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_ask.H>

static const int IDOK = 1;
static const char OK_LABEL[] = "OK";
static const char ERROR_MARK[] = "X";
static const Fl_Color ERROR_MARK_COLOR = FL_RED;

// FLTK's alert offers "Close" and a "!"; a single-button choice with our own
// mark says OK with an error icon. The icon box is FLTK's shared one, so its
// look is put back afterwards. Only the error style is ever asked for.
int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) {
    Fl_Widget* icon = fl_message_icon();
    const char* saved_label = icon->label();
    const Fl_Color saved_color = icon->labelcolor();
    icon->label(ERROR_MARK);
    icon->labelcolor(ERROR_MARK_COLOR);
    fl_message_title(caption);
    fl_beep(FL_BEEP_ERROR);
    // In the middle place the toolkit makes it a return button, so Enter
    // closes the box as it does a system one; Escape closes it too.
    (void)fl_choice("%s", nullptr, OK_LABEL, nullptr, text ? text : "");
    icon->label(saved_label);
    icon->labelcolor(saved_color);
    return IDOK;
}

// The toolkit's alert is a modal window, to which the toolkit hands every
// event of the program's windows while it is open: it needs no owner to keep
// clicks from the window behind it.
HWND window_handle(Fl_Window*) {
    return nullptr;
}
