// Reading a topic out of the help file's text, without files or a screen.
#pragma once

#include <string>
#include <vector>

// The lines of a topic ("::TOPIC" up to the next such line), trailing blanks
// and trailing empty lines removed; empty when the text has no such topic,
// one empty line when the topic has no text.
std::vector<std::string> help_topic_in(const std::string& bytes, const std::string& topic);
