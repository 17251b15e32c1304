#pragma once

// A change as the tools write it, NAME=VALUE, made with the lines its key would print
// swallowed; a change the table refuses fails the test.
void setQuietly(const char* assignment);
