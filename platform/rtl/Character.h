// Character classification and case mapping for UTF-16 code units. The
// tables cover the scripts the system shows: Latin (with Latin-1, Extended-A
// and -B and the Vietnamese block), Greek, Cyrillic, Armenian, Hebrew,
// Arabic, the CJK blocks and full-width forms. Surrogates are neither
// letters nor digits.
#pragma once
#include "platform/rtl/MacroShield.h"

#include <string_view>

#include "platform/rtl/Types.h"

namespace vcl {

Char ToUpper(Char c);
Char ToLower(Char c);
bool IsUpper(Char c);
bool IsLower(Char c);
bool IsLetter(Char c);
// Decimal digits of every script in the tables, not only 0..9.
bool IsDigit(Char c);
bool IsNumber(Char c);
bool IsLetterOrDigit(Char c);
bool IsWhiteSpace(Char c);
bool IsControl(Char c);
bool IsPunctuation(Char c);
inline bool IsHighSurrogate(Char c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(Char c) { return c >= 0xDC00 && c <= 0xDFFF; }
inline bool IsSurrogate(Char c) { return c >= 0xD800 && c <= 0xDFFF; }

// General category Mn or Me: a mark drawn on the character before it, never
// shown on its own (accents, vowel signs, the kana voicing marks, variation
// selectors).
bool IsCombiningMark(char32_t c);
// Whether a caret may stand, or a line break, between the code points Before
// and After: never between CR and LF, before a combining mark, an emoji skin
// tone or a joiner, nor between a joiner and the pictograph it joins; a
// control always ends what comes before it and starts afresh after it.
bool IsCharBoundary(char32_t before, char32_t after);

// Steps through UTF-16 text S of N units. A code point is one unit or a
// surrogate pair (a lone surrogate is a code point of its own); a character
// is what draws as one: a pair, CR LF, a base with its marks, an emoji
// sequence held together by joiners.
int NextCodePoint(const Char* s, int n, int i);
int PrevCodePoint(const Char* s, int i);
char32_t CodePointAt(const Char* s, int n, int i);
// Whether S holds ASCII only.
bool IsAscii(std::u16string_view s);
// Writes C as one unit or a pair at Out; returns the units written.
int PutCodePoint(char32_t c, Char* out);
bool IsCharBoundaryAt(const Char* s, int n, int i);
int NextCharBoundary(const Char* s, int n, int i);
int PrevCharBoundary(const Char* s, int n, int i);
// I moved back to the start of the character it stands in.
int CharBoundaryAtOrBefore(const Char* s, int n, int i);

namespace detail {
// The letter without its accent (U+00E9 -> 'e') for Latin-1 and Latin
// Extended-A letters; other characters map to themselves. Used for the
// linguistic comparisons.
Char BaseLetter(Char c);
}  // namespace detail

}  // namespace vcl

#include "platform/rtl/MacroShieldEnd.h"
