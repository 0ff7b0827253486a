/*
 * Decodes UTF-8 by hand and rewrites text for four uses. valid_utf8 swaps malformed bytes for
 * REPLACEMENT_CHARACTER. visible_text also shows controls and bidirectional marks as <U+XXXX>.
 * xml_escaped turns markup characters into entities and characters XML forbids into the
 * replacement. prometheus_label_escaped backslash-escapes a valid_utf8 result. All rely on
 * next_character, which decodes one character or rejects exactly one byte, so a bad sequence costs
 * one replacement per rejected byte.
 */
#include "cli/text/text_escape.h"

#include <algorithm>
#include <cstdio>

static const char REPLACEMENT_CHARACTER[] = "\xEF\xBF\xBD";
static const long NOT_A_CHARACTER = -1;

// The character at `pos`, moving `pos` past it; NOT_A_CHARACTER for a byte
// that starts none (stray continuation, overlong form, surrogate, beyond
// U+10FFFF, cut short), moving past that byte alone.
static long next_character(const std::string& bytes, size_t& pos) {
    // `pos` moves past the lead before any check, so a rejected lead still advances by one byte.
    const unsigned char lead = static_cast<unsigned char>(bytes[pos++]);
    if (lead < 0x80)
        return lead;
    int continuation = 0;
    long character = 0;
    long smallest = 0;
    // Leads 0xC0 and 0xC1 could only begin overlong two-byte forms, and leads above 0xF4 only code
    // points past U+10FFFF, so the ranges leave them out.
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuation = 1;
        character = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuation = 2;
        character = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuation = 3;
        character = lead & 0x07;
        smallest = 0x10000;
    } else {
        return NOT_A_CHARACTER;
    }
    // Continuations are read through `next`, and `pos` moves only on success. Example: bytes E2 41
    // fail at 41, so only E2 is skipped and 41 then decodes as 'A'.
    size_t next = pos;
    for (int k = 0; k < continuation; ++k, ++next) {
        if (next >= bytes.size())
            return NOT_A_CHARACTER;
        const unsigned char byte = static_cast<unsigned char>(bytes[next]);
        if ((byte & 0xC0) != 0x80)
            return NOT_A_CHARACTER;
        character = (character << 6) | (byte & 0x3F);
    }
    // `smallest` rejects overlong forms: E0 80 80 decodes to 0, below 0x800.
    if (character < smallest || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
        return NOT_A_CHARACTER;
    pos = next;
    return character;
}

// Copies the original bytes of an accepted character rather than encoding it again.
static void append_character(std::string& out, const std::string& bytes, size_t start, size_t end) {
    out.append(bytes, start, end - start);
}

std::string valid_utf8(const std::string& bytes) {
    std::string out;
    for (size_t pos = 0; pos < bytes.size();) {
        size_t start = pos;
        if (next_character(bytes, pos) == NOT_A_CHARACTER)
            out += REPLACEMENT_CHARACTER;
        else
            append_character(out, bytes, start, pos);
    }
    return out;
}

// C0 and C1 controls and DEL; the Arabic letter mark; the left-to-right and
// right-to-left marks; the embeddings, overrides and their pop; the isolates
// and their pop.
static bool needs_visible_escape(long character) {
    return character < 0x20 || (character >= 0x7F && character <= 0x9F) || character == 0x061C || character == 0x200E ||
           character == 0x200F || (character >= 0x202A && character <= 0x202E) ||
           (character >= 0x2066 && character <= 0x2069);
}

static const int ESCAPE_SIZE = 16;

// Bytes 0x20 to 0x7E never need escaping, so such text is returned without decoding.
static bool printable_ascii(const std::string& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

std::string visible_text(const std::string& bytes) {
    // Most names need nothing escaped, and a report shows every one.
    if (printable_ascii(bytes))
        return bytes;
    std::string out;
    for (size_t pos = 0; pos < bytes.size();) {
        size_t start = pos;
        long character = next_character(bytes, pos);
        if (character == NOT_A_CHARACTER) {
            out += REPLACEMENT_CHARACTER;
        } else if (needs_visible_escape(character)) {
            char escape[ESCAPE_SIZE];
            // %04lX pads to four hex digits at least: 0x1B becomes <U+001B>, 0x200E becomes
            // <U+200E>.
            std::snprintf(escape, sizeof escape, "<U+%04lX>", character);
            out += escape;
        } else {
            append_character(out, bytes, start, pos);
        }
    }
    return out;
}

static bool allowed_in_xml(long character) {
    if (character == '\t' || character == '\n' || character == '\r')
        return true;
    // Surrogates never get here, since next_character rejects them; 0xFFFE and 0xFFFF are turned
    // away here.
    return character >= 0x20 && character != 0xFFFE && character != 0xFFFF;
}

std::string xml_escaped(const std::string& bytes) {
    std::string out;
    for (size_t pos = 0; pos < bytes.size();) {
        size_t start = pos;
        long character = next_character(bytes, pos);
        if (character == NOT_A_CHARACTER || !allowed_in_xml(character))
            out += REPLACEMENT_CHARACTER;
        else if (character == '&')
            out += "&amp;";
        else if (character == '<')
            out += "&lt;";
        else if (character == '>')
            out += "&gt;";
        else if (character == '"')
            out += "&quot;";
        else if (character == '\'')
            out += "&apos;";
        else
            append_character(out, bytes, start, pos);
    }
    return out;
}

std::string prometheus_label_escaped(const std::string& bytes) {
    std::string out;
    // Working byte by byte is enough: in valid UTF-8 every byte of a multi-byte character is 0x80
    // or above, so only single-byte characters can match.
    for (char byte : valid_utf8(bytes)) {
        if (byte == '\\')
            out += "\\\\";
        else if (byte == '"')
            out += "\\\"";
        else if (byte == '\n')
            out += "\\n";
        else
            out += byte;
    }
    return out;
}
