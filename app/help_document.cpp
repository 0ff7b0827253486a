/*
 * Builds the help page as HTML text in a caller's buffer of HELP_TEXT_SIZE characters by copying
 * each piece in array order, each followed by one space. A compile-time sum proves that the whole
 * text fits, and the append step still bounds every write, so the buffer always ends up holding a
 * terminated string. build_help_document starts from an empty string each time, so calling it
 * again rewrites the text rather than adding to it.
 */
#include "app/app.h"

#include "kelda_version.h"

#include <cstdio>
#include <string_view>

// The document in the order it is shown. Each piece is followed by one blank
// when it is written; the viewer collapses white space, so the blanks only
// keep neighbouring pieces apart in the source.
static constexpr std::string_view HELP_PIECES[] = {
    "<html> <head> </head> <body>",

    "<h1 style=\"text-align: center;\">KELDA</h1>",

    "<div style=\"text-align: center;\">"
    "version " KELDA_SHOWN_VERSION "<br>"
    "by Telvarin 2006<br>"
    "<small><i>telvarin@example.org</i></small><br>"
    "<small><i>kelda@example.org</i></small><br>"
    "</div><br>",

    "<h2>About this program<br> </h2> "
    "KELDA is a simple memory monitor that lets you track the overall system physical memory load "
    "and also the memory usage of individual processes.",

    "<h2>How does it work</h2> "
    "First you have to input the refresh time (from 1 to 60 seconds) in the setup window; click "
    "\"Start\" "
    "and KELDA will start monitoring the system physical memory load, updating the graph at regular "
    "intervals.<br> "
    "If you wish to log a single process memory usage, you can input the process name (e.g. "
    "<i>calc.exe</i> for the Calculator or <i>notepad.exe</i> for the Notepad) and enable its logging. "
    "The program will create and constantly update the log file: <i>kelda.log</i>.",

    "<h2>The log file - kelda.log</h2> "
    "The file kelda.log is a simple text file, containing the data of the logged process. "
    "The data can be written using two different formats. "
    "<ul>"
    "<li>The default format contains a sort of text table and can be opened with every basic text "
    "editor; this format is easily readable by human beings.</li>"
    "<li>The alternative format separates the fields with a tab character. This format is "
    "particularly suitable for spreadsheet import (like <i>LibreOffice Calc</i> or <i>Gnumeric</i>).</li>"
    "</ul> "
    "If KELDA founds multiple processes with the same name - e.g. you have two opened two "
    "<i>notepad.exe</i> because you are editing two files - you will find multiple rows for the same "
    "time stamp, with the same process name, but with different process id and, maybe, different "
    "memory usage.<br> "
    "The log file will be created in the current directory.",

    "<h2>System requirements</h2> "
    "KELDA should work without problems on<br>"
    "&nbsp;&nbsp;-&nbsp;&nbsp;Windows XP,<br>"
    "&nbsp;&nbsp;-&nbsp;&nbsp;Windows Server 2003,<br>"
    "&nbsp;&nbsp;-&nbsp;&nbsp;Windows 2000,<br>"
    "&nbsp;&nbsp;-&nbsp;&nbsp;Windows NT 4.0.<br>&nbsp;<br>"
    "If you are using a computer with limited colour depth, you can reduce the number of colours used "
    "by KELDA by running it with an additional command line parameter (e.g.: "
    "\"<i>kelda.exe low_res</i>\").",

    "<h2>Support KELDA development with donations</h2> "
    "This software is released as freeware (see legal stuffs below). If you like this software and "
    "you think it is useful, please consider to donate some money to the author; this will help to "
    "keep this program freeware in future. You can donate via PayPal, to "
    "<b>telvarin@example.org</b>.",

    "<h2>Legal stuffs</h2> "
    "KELDA is freeware. Because it is licensed free of charge, there is no warranty for the program. "
    "It is provided \"as is\", without warranty of any kind, either expressed or implied. The entire "
    "risk as to the quality and performance of the program is with you: should the program prove "
    "defective, you assume the cost of all necessary servicing, repair or correction."
    "<br>&nbsp;<br>",

    "<small><i>This program is based in part on the work of the FLTK project "
    "(https://www.fltk.org).</i></small>",

    "<br>&nbsp;<br>&nbsp;<br> </body> </html>",
};

// Counted once per piece by document_length, so changing its type or width changes the size check
// too.
static const char PIECE_SEPARATOR = ' ';

// Counts each piece plus one separator but not the terminator, which is why the assertion below
// uses a strict less-than: pieces of 10 and 20 characters give 32, which needs a buffer of at
// least 33.
static constexpr size_t document_length() {
    size_t length = 0;
    for (std::string_view piece : HELP_PIECES)
        length += piece.size() + sizeof PIECE_SEPARATOR;
    return length;
}

// The whole document, its terminator and the separators must fit the buffer
// that start-up hands in, so a longer text fails the build rather than
// being cut short at run time.
static_assert(document_length() < HELP_TEXT_SIZE, "the help document outgrew help_text");

// Appends one piece and its separator without ever writing past the buffer;
// returns the new length of the text.
static size_t append_piece(char* out, size_t used, std::string_view piece) {
    // With only the terminator's slot left, nothing more fits, and room below would be 1 or less.
    if (used >= HELP_TEXT_SIZE - 1)
        return used;
    // Room includes the byte for the terminator, as snprintf's size argument does.
    size_t room = HELP_TEXT_SIZE - used;
    // The precision prints exactly piece.size() characters, since a string_view need not end in a
    // terminator; snprintf writes at most room - 1 of them and then '\0'.
    int written = snprintf(out + used, room, "%.*s%c", static_cast<int>(piece.size()), piece.data(), PIECE_SEPARATOR);
    // On an encoding error the length stays where it was.
    if (written < 0)
        return used;
    // snprintf returns the length it would have written, not what it wrote.
    size_t added = static_cast<size_t>(written);
    // A result of room or more means the output was cut at room - 1 characters: with used 8180,
    // room is 12, and a 20-character piece plus its space returns 21, so the length becomes 8191
    // and every later call returns at once.
    return added < room ? used + added : HELP_TEXT_SIZE - 1;
}

void build_help_document(char* out) {
    size_t used = 0;
    // Keeps the buffer terminated even if the very first append fails and writes nothing.
    out[0] = '\0';
    for (std::string_view piece : HELP_PIECES)
        used = append_piece(out, used, piece);
}
