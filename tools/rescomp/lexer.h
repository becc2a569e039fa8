// Tokens of a resource script after preprocessing: comments removed,
// #include files spliced in, #define'd names replaced, #ifdef blocks chosen.
#ifndef TOOLS_RESCOMP_LEXER_H
#define TOOLS_RESCOMP_LEXER_H

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "script_model.h"

namespace rescomp {

enum class TokenKind { Identifier, Number, String, Punct, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;   // as written, for messages
    std::string value;  // strings: the UTF-8 text with escapes resolved
    uint32_t number = 0;
    bool isLong = false;  // a number with an L suffix
    std::shared_ptr<const std::string> file;
    int line = 0;
};

class Preprocessor {
public:
    explicit Preprocessor(const ParseOptions& options) : options_(options) {}

    // Appends the tokens of `text` (the contents of `fileName`) to `out`.
    bool Run(const std::string& text, const std::string& fileName, std::vector<Token>* out, Diagnostic* error);

    // Resolves a file a script names: relative to the script's folder, then
    // the include folders. Empty when no candidate can be read.
    std::string FindFile(const std::string& name, const std::string& fromFile, std::string* contents) const;

private:
    struct Source;
    bool ScanFile(const std::string& text, const std::shared_ptr<const std::string>& file, int depth,
                  std::vector<Token>* out, Diagnostic* error);
    bool Directive(const std::string& line, Source& src, int lineNo, int depth, std::vector<Token>* out,
                   Diagnostic* error);
    // False once macro replacement has produced its limit of tokens.
    bool Emit(const Token& t, std::vector<Token>* out, int depth);

    const ParseOptions& options_;
    std::map<std::string, std::vector<Token>> macros_;
    std::set<std::string> expanding_;
    size_t expandedTokens_ = 0;
    // Conditional blocks: whether each encloses active text, and whether an
    // #else has been seen.
    struct Conditional {
        bool active;
        bool parentActive;
        bool elseSeen;
        bool taken;  // some branch so far was chosen
    };
    // The value of an #if or #elif condition.
    bool Condition(const std::string& text, Source& src, int lineNo, bool* value, Diagnostic* error);
    std::vector<Conditional> conditionals_;
    bool Active() const { return conditionals_.empty() || conditionals_.back().active; }
};

// Turns one line of script text into tokens without macro replacement.
bool Tokenize(const std::string& text, const std::shared_ptr<const std::string>& file, int line,
              std::vector<Token>* out, Diagnostic* error);

std::u16string Utf8ToUtf16(const std::string& text);

}  // namespace rescomp

#endif
