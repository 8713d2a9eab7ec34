#include "bench/large/c_lexer.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "bench/large/names.h"
#include "engine/combinators.h"

namespace large {

using namespace tabparse;

namespace {

Automaton one_of(std::string_view chars) {
  std::vector<Automaton> options;
  for (char c : chars) options.push_back(chr(static_cast<unsigned char>(c)));
  return alt(options);
}

}  // namespace

const std::vector<std::string>& c_reserved_words() {
  static const std::vector<std::string> words = {
      "alignas",  "alignof",       "auto",         "bool",      "break",     "case",          "char",
      "const",    "constexpr",     "continue",     "default",   "do",        "double",        "else",
      "enum",     "extern",        "false",        "float",     "for",       "goto",          "if",
      "inline",   "int",           "long",         "nullptr",   "register",  "restrict",      "return",
      "short",    "signed",        "sizeof",       "static",    "static_assert", "struct",    "switch",
      "thread_local", "true",      "typedef",      "typeof",    "typeof_unqual", "union",     "unsigned",
      "void",     "volatile",      "while",        "_Atomic",   "_BitInt",   "_Complex",      "_Decimal128",
      "_Decimal32", "_Decimal64",  "_Generic",     "_Imaginary", "_Noreturn", "_Alignas",     "_Alignof",
      "_Bool",    "_Static_assert", "_Thread_local",
  };
  return words;
}

Automaton c_lexer(Counts& counts) {
  const Handler token(Count{&counts}, "token");
  const CharHandler letter(Hash{&counts}, "letter");
  std::vector<Handler> on_word;
  for (std::size_t i = 0; i < c_reserved_words().size(); ++i)
    on_word.emplace_back(Mark{&counts, i + 1}, c_reserved_words()[i]);
  const NameBytes name_bytes{{{'A', 'Z'}, {'_', '_'}, {'a', 'z'}}, {{'A', 'Z'}, {'_', '_'}, {'a', 'z'}, {'0', '9'}}};
  const Automaton name = names(c_reserved_words(), on_word, token, name_bytes, letter);

  const Automaton digit = range('0', '9');
  const Automaton number_tail =
      many(alt({seq(one_of("eEpP"), optional(one_of("+-"))), range('A', 'Z'), range('a', 'z'), chr('_'), digit,
                chr('.')}));
  const Automaton number = seq(digit, number_tail);
  const Automaton escape = seq(chr('\\'), range(' ', '~'));
  const Automaton utf8 = range(0x80, 0xff);
  const Automaton string =
      seq({chr('"'), many(alt({escape, range(' ', '!'), range('#', '['), range(']', '~'), chr('\t'), utf8})),
           chr('"')});
  const Automaton character =
      seq({chr('\''), many1(alt({escape, range(' ', '&'), range('(', '['), range(']', '~'), utf8})), chr('\'')});

  // After a slash: a comment to the end of the line, a comment to the next "*/",
  // or division. The block's body stops at stars followed by a slash: alt keeps the
  // stars that a failed alternative read, so the closing slash is all that is left.
  const Automaton line_comment = seq(chr('/'), many(alt({range(' ', 0xff), chr('\t'), chr('\r')})));
  const Automaton not_star = alt(range(0, '*' - 1), range('*' + 1, 0xff));
  const Automaton not_star_slash = alt({range(0, '*' - 1), range('*' + 1, '/' - 1), range('/' + 1, 0xff)});
  const Automaton block_comment =
      seq({chr('*'), many(alt(not_star, seq(many1(chr('*')), not_star_slash))), chr('/')});
  const Automaton slash = seq(chr('/'), alt({line_comment, block_comment, then_do(optional(chr('=')), token)}));

  // A point starts a member access, an ellipsis or a number.
  const Automaton point = seq(chr('.'), optional(alt(seq(digit, number_tail), seq(chr('.'), chr('.')))));
  // Operators of two and three characters, read as long as they go on.
  const Automaton op = alt({
      seq(chr('-'), optional(one_of("-=>"))),  seq(chr('+'), optional(one_of("+="))),
      seq(chr('&'), optional(one_of("&="))),   seq(chr('|'), optional(one_of("|="))),
      seq(chr('<'), optional(alt(seq(chr('<'), optional(chr('='))), chr('=')))),
      seq(chr('>'), optional(alt(seq(chr('>'), optional(chr('='))), chr('=')))),
      seq(one_of("=!*%^"), optional(chr('='))), seq(chr('#'), optional(chr('#'))),
      seq(chr(':'), optional(chr(':'))),       one_of("()[]{};,~?"),
  });
  const Automaton blank = many1(one_of(" \t\r\n\v\f"));
  // Up to the end of the text: anything else there is an error at its first byte.
  // Characters and strings go last: they can fail part way (at the end of a line),
  // and no alternative after them reads the byte where they failed, so their
  // failure is the alt's, not a blank's to carry on from.
  return seq(many(alt({name, then_do(number, token), then_do(point, token), slash, then_do(op, token), blank,
                       then_do(character, token), then_do(string, token)})),
             end_of_input());
}

std::string c_text(std::size_t bytes) {
  static constexpr std::string_view kFile = R"(/* table.c: an open-addressing hash table of strings to counts. */
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#define TABLE_MIN_CAPACITY 16u
#define LOAD_FACTOR 0.75f

typedef struct entry {
  const char *key;  // owned by the table
  size_t length;
  uint64_t hash;
  long count;
} entry;

typedef struct table {
  entry *slots;
  size_t capacity, used;
} table;

static inline uint64_t hash_bytes(const char *text, size_t length) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (size_t i = 0; i < length; ++i) {
    h ^= (unsigned char)text[i];
    h *= 0x100000001b3ULL;
  }
  return h;
}

static bool grow(table *t) {
  const size_t capacity = t->capacity ? t->capacity << 1 : TABLE_MIN_CAPACITY;
  entry *slots = calloc(capacity, sizeof *slots);
  if (slots == NULL) return false;
  for (size_t i = 0; i < t->capacity; i++) {
    const entry *e = &t->slots[i];
    if (!e->key) continue;
    size_t at = e->hash & (capacity - 1);
    while (slots[at].key != NULL) at = (at + 1) % capacity;
    slots[at] = *e;
  }
  free(t->slots);
  t->slots = slots;
  t->capacity = capacity;
  return true;
}

long table_add(table *restrict t, const char *restrict key, long delta) {
  if ((double)(t->used + 1) > LOAD_FACTOR * (double)t->capacity && !grow(t)) return -1;
  const size_t length = strlen(key);
  const uint64_t h = hash_bytes(key, length);
  size_t at = h & (t->capacity - 1);
  for (;;) {
    entry *e = &t->slots[at];
    if (e->key == NULL) {
      char *copy = malloc(length + 1);
      if (!copy) return -1;
      memcpy(copy, key, length + 1);
      *e = (entry){.key = copy, .length = length, .hash = h, .count = 0};
      t->used++;
    } else if (e->hash != h || e->length != length || memcmp(e->key, key, length) != 0) {
      at = (at + 1) & (t->capacity - 1);
      continue;
    }
    e->count += delta;
    return e->count;
  }
}

enum kind { KIND_WORD = 1, KIND_NUMBER = 2, KIND_OTHER = 4 };

static enum kind classify(int c) {
  switch (c) {
    case '\t': case '\n': case ' ':
      return KIND_OTHER;
    default:
      if (c >= '0' && c <= '9') return KIND_NUMBER;
      return (c | 0x20) >= 'a' && (c | 0x20) <= 'z' ? KIND_WORD : KIND_OTHER;
  }
}

int main(int argc, char **argv) {
  static table words;
  char line[4096];
  unsigned long lines = 0;
  while (fgets(line, sizeof line, stdin) != NULL) {
    char *p = line;
    ++lines;
    do {
      while (*p && classify(*p) != KIND_WORD) p++;
      char *start = p;
      while (*p && classify(*p) == KIND_WORD) *p = (char)(*p | 0x20), p++;
      if (p > start) {
        const char saved = *p;
        *p = '\0';
        if (table_add(&words, start, 1) < 0) { fputs("out of memory\n", stderr); return 1; }
        *p = saved;
      }
    } while (*p != '\0');
  }
  printf("%lu lines, %zu words (%s)\n", lines, words.used, argc > 1 ? argv[1] : "stdin");
  return lines > 0 ? 0 : 2;
}

)";
  std::string out;
  while (out.size() < bytes) out += kFile;
  return out;
}

}  // namespace large
