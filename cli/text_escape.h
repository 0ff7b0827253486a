// Process names are bytes; the SVG picture and the metrics file must be
// UTF-8 text with their own escapes.
#pragma once

#include <string>

// Every byte that does not belong to a well-formed UTF-8 character becomes
// U+FFFD, the replacement character.
std::string valid_utf8(const std::string& bytes);
// Valid UTF-8 with & < > " ' as entities; characters XML 1.0 does not allow
// (controls other than tab, line feed and carriage return) become U+FFFD.
std::string xml_escaped(const std::string& bytes);
// Valid UTF-8 with backslash, double quote and line feed escaped, as a label
// value of the Prometheus text format must be.
std::string prometheus_label_escaped(const std::string& bytes);
