// Process names are bytes; the SVG picture and the metrics file must be
// UTF-8 text with their own escapes.
#pragma once

#include <string>

// Every byte that does not belong to a well-formed UTF-8 character becomes
// U+FFFD, the replacement character.
std::string valid_utf8(const std::string& bytes);
// Valid UTF-8 in which what a reader could not see, or what would change how
// the rest reads, is shown as a visible escape such as <U+202E>: control
// characters, which a terminal may obey, and the marks and overrides that
// reorder right-to-left text.
std::string visible_text(const std::string& bytes);
// Valid UTF-8 with & < > " ' as entities; characters XML 1.0 does not allow
// (controls other than tab, line feed and carriage return) become U+FFFD.
std::string xml_escaped(const std::string& bytes);
// Valid UTF-8 with backslash, double quote and line feed escaped, as a label
// value of the Prometheus text format must be.
std::string prometheus_label_escaped(const std::string& bytes);
