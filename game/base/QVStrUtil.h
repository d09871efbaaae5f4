// Text helpers the whole game shares: a comparison that accepts null texts
// (item names, cell names and script names may be missing), a copy, and an
// in-place character swap (script names are actor identifiers with the blanks
// turned into underscores).
#pragma once

// -1 when only a is null, 1 when only b is null, 0 when both are null;
// otherwise the byte comparison of the two texts (negative, 0 or positive).
// A null text sorts before every text, the empty one included.
int qv_strcmp(const char* a, const char* b);

// A copy of the text in new memory (free it with delete[]); null for null.
char* qv_strdup(const char* text);

// Replaces every occurrence of from by to, in place; returns text. A null
// text is returned as it is.
char* strmap(char* text, char from, char to);
