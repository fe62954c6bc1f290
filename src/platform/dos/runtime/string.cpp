// The string functions of the DOS engine: NUL-terminated 8-bit text.
#include <cstring>

extern "C" {

size_t strlen(const char* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Stops at limit even without a NUL, so s need hold only limit bytes.
size_t strnlen(const char* s, size_t limit) {
  size_t n = 0;
  while (n < limit && s[n]) ++n;
  return n;
}

// Counts leading bytes found nowhere in reject: "ab,c" with "," gives 2.
size_t strcspn(const char* s, const char* reject) {
  size_t n = 0;
  while (s[n] && !strchr(reject, s[n])) ++n;
  return n;
}

size_t strspn(const char* s, const char* accept) {
  size_t n = 0;
  while (s[n] && strchr(accept, s[n])) ++n;
  return n;
}

// An empty needle matches at once through a zero-length strncmp, or by the final line when
// haystack is empty.
char* strstr(const char* haystack, const char* needle) {
  size_t n = strlen(needle);
  for (; *haystack; ++haystack) {
    if (strncmp(haystack, needle, n) == 0) return const_cast<char*>(haystack);
  }
  return n == 0 ? const_cast<char*>(haystack) : nullptr;
}

// Bytes are compared as unsigned, so bytes above 127 sort after ASCII.
int strcmp(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

int strncmp(const char* a, const char* b, size_t count) {
  for (; count; --count, ++a, ++b) {
    // Stops at the first difference or at a NUL shared by both.
    if (*a != *b || !*a) return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
  }
  return 0;
}

char* strcpy(char* to, const char* from) {
  char* d = to;
  while ((*d++ = *from++)) {
  }
  return to;
}

// Pads with zeros up to count; when from has count or more bytes, to gets no NUL.
char* strncpy(char* to, const char* from, size_t count) {
  size_t i = 0;
  for (; i < count && from[i]; ++i) to[i] = from[i];
  for (; i < count; ++i) to[i] = 0;
  return to;
}

char* strcat(char* to, const char* from) {
  strcpy(to + strlen(to), from);
  return to;
}

char* strchr(const char* s, int c) {
  for (;; ++s) {
    // The match is tested before the end, so searching for 0 returns the terminator.
    if (*s == static_cast<char>(c)) return const_cast<char*>(s);
    if (!*s) return nullptr;
  }
}

char* strrchr(const char* s, int c) {
  const char* found = nullptr;
  for (;; ++s) {
    // Keeps the last match; searching for 0 also returns the terminator.
    if (*s == static_cast<char>(c)) found = s;
    if (!*s) return const_cast<char*>(found);
  }
}

}  // extern "C"
