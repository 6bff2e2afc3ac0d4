/*
 * Parses a frame's text line by line into a FrameModel, stopping at the first fault, which is
 * returned with its place. readFrame cuts the text into lines, splitLine validates them and cuts
 * them into tokens, and Reader stores what each statement says. Names that refer to other
 * statements are looked up only in finish, so statements may come in any order. The checks in
 * finish have a fixed order, because later ones index and divide by what earlier ones established.
 * Faults travel as an exception from any depth up to readFrame.
 */
#include "frame/frame_reader.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "frame/number_text.h"

namespace stabcrit::frame {
namespace {

// The text is a view into the string given to readFrame, so a token must not outlive it; whatever
// goes into the model is copied to a std::string.
struct Token {
  std::string_view text;
  int column = 0;  // 1-based, in characters
};

struct Line {
  int number = 0;
  std::vector<Token> tokens;
};

// Thrown inside the reader only; readFrame turns it into its result.
struct Fault {
  FrameProblem problem;
};

[[noreturn]] void fail(int line, int column, std::string message) {
  throw Fault{FrameProblem{Place{line, column}, std::move(message)}};
}

[[noreturn]] void fail(const Line& line, const Token& token, std::string message) {
  fail(line.number, token.column, std::move(message));
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only text is lowered, so word must be given in lower case.
bool sameWord(std::string_view text, std::string_view word) {
  return text.size() == word.size() &&
         std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) { return lower(a) == b; });
}

// The length of the UTF-8 sequence at text[i], or 0 when it is not one
// (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t utf8Length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char first = byte(i);
  if (first < 0x80) return 1;
  // A first byte from 0x80 to 0xC1 gives 0: it is either a continuation byte or the start of an
  // overlong two-byte form.
  std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 0;
  if (length == 0 || first > 0xF4 || i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  // Reading a second byte is within bounds here, as length is at least 2 and was checked against
  // the end of the text.
  const unsigned char second = byte(i + 1);
  if (first == 0xE0 && second < 0xA0) return 0;   // overlong
  if (first == 0xED && second >= 0xA0) return 0;  // a surrogate
  if (first == 0xF0 && second < 0x90) return 0;   // overlong
  if (first == 0xF4 && second >= 0x90) return 0;  // past U+10FFFF
  return length;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The whole line, comment included, is UTF-8 without control characters
// (but tabs) and within the length; throws at the first fault.
void checkLine(std::string_view text, int number) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++characters) {
    const std::size_t length = utf8Length(text, i);
    // Columns count characters, not bytes, so a two-byte letter moves the column by one.
    const int column = static_cast<int>(characters + 1);
    if (length == 0) fail(number, column, "the text is not UTF-8");
    const auto c = static_cast<unsigned char>(text[i]);
    if (length == 1 && (c < 0x20 || c == 0x7F) && c != '\t')
      fail(number, column, "a control character (code " + std::to_string(c) + ")");
    // Reached only when a further character follows the permitted number, so a line of exactly
    // MaxLineCharacters passes.
    if (characters == MaxLineCharacters)
      fail(number, 0, "the line is longer than " + std::to_string(MaxLineCharacters) + " characters");
    i += length;
  }
}

// The tokens of one line before its comment, each with its column.
Line splitLine(std::string_view text, int number) {
  // This must come before the token loop: there utf8Length is added to i unchecked, and a 0 from
  // malformed text would never advance.
  checkLine(text, number);
  // '#' is ASCII and cannot occur inside a longer UTF-8 sequence, so the cut never splits a
  // character.
  text = text.substr(0, text.find('#'));
  Line line{number, {}};
  std::size_t characters = 0, i = 0;
  while (i < text.size()) {
    while (i < text.size() && isBlank(text[i])) ++i, ++characters;
    if (i == text.size()) break;
    const std::size_t start = i;
    const int column = static_cast<int>(characters + 1);
    while (i < text.size() && !isBlank(text[i])) i += utf8Length(text, i), ++characters;
    line.tokens.push_back({text.substr(start, i - start), column});
  }
  return line;
}

// A joint or bar name: anything but a keyword's KEY=VALUE form.
std::string nameOf(const Line& line, const Token& token, const char* what) {
  if (token.text.find('=') != std::string_view::npos)
    fail(line, token, quoted(token.text) + " is not a " + what + " name: a name has no '='");
  return std::string(token.text);
}

// offsetColumns is how far text begins into its token. For EI=... at column 10 it is 3, so a
// problem at offset 1 of the value is reported at column 14.
ExactRational numberOf(const Line& line, const Token& token, std::string_view text, int offsetColumns = 0) {
  auto read = readNumber(text);
  if (auto* problem = std::get_if<NumberProblem>(&read))
    fail(line.number, token.column + offsetColumns + static_cast<int>(problem->offset), problem->message);
  return std::get<ExactRational>(std::move(read));
}

// Where a name was first given, to point at from a duplicate.
using FirstPlaces = std::map<std::string, int, std::less<>>;

class Reader {
 public:
  explicit Reader(std::string name) { frame_.name = std::move(name); }

  void statement(const Line& line) {
    // Needs at least one token; readFrame passes no blank or comment-only lines here.
    const Token& keyword = line.tokens[0];
    if (sameWord(keyword.text, "node")) return joint(line);
    if (sameWord(keyword.text, "bar")) return bar(line);
    if (sameWord(keyword.text, "parameter")) return parameter(line);
    fail(line, keyword, "unknown keyword " + quoted(keyword.text) + ": a statement is node, bar or parameter");
  }

  // Ends must be resolved before lengths can index the joints, and lengths must be nonzero and the
  // parameter chosen before checkRatios divides by the reference. The model is moved out, so the
  // reader is used up afterwards.
  FrameModel finish(int lastLine) {
    resolveEnds();
    checkLengths();
    chooseParameter(lastLine);
    checkRatios();
    return std::move(frame_);
  }

 private:
  void joint(const Line& line) {
    if (line.tokens.size() < 4) fail(line, line.tokens[0], "a joint is: node NAME X Y [SUPPORT]");
    // Token 5 is the first one too many, so the message points at it rather than at the keyword.
    if (line.tokens.size() > 5) fail(line, line.tokens[5], "unexpected " + quoted(line.tokens[5].text));
    if (frame_.joints.size() == MaxJoints)
      fail(line, line.tokens[0], "more than " + std::to_string(MaxJoints) + " joints");
    Joint joint;
    joint.name = nameOf(line, line.tokens[1], "joint");
    remember(jointLines_, joint.name, line, line.tokens[1], "joint");
    joint.x = numberOf(line, line.tokens[2], line.tokens[2].text);
    joint.y = numberOf(line, line.tokens[3], line.tokens[3].text);
    if (line.tokens.size() == 5) support(line, line.tokens[4], joint);
    joint.place = Place{line.number, line.tokens[0].column};
    frame_.joints.push_back(std::move(joint));
  }

  static void support(const Line& line, const Token& token, Joint& joint) {
    // The hold flags start out false, which already means free; that word is therefore accepted
    // and sets nothing.
    const std::string_view text = token.text;
    if (sameWord(text, "fixed")) {
      joint.holdX = joint.holdY = joint.holdRotation = true;
    } else if (sameWord(text, "pinned")) {
      joint.holdX = joint.holdY = true;
    } else if (sameWord(text, "free")) {
    } else if (text.size() >= 5 && sameWord(text.substr(0, 5), "hold=")) {
      holdList(line, token, joint);
    } else {
      fail(line, token, "unknown support " + quoted(text) + ": fixed, pinned, free or hold=LIST of x, y, r");
    }
  }

  static void holdList(const Line& line, const Token& token, Joint& joint) {
    std::string_view list = token.text.substr(5);
    // Follows each item for the messages: in hold=x,r at column 12, x is at 17 and r at 19.
    int column = token.column + 5;
    if (list.empty()) fail(line.number, column, "hold= needs a list of x, y, r (hold=y,r)");
    while (true) {
      const std::size_t comma = list.find(',');
      // Without a comma this takes the whole remainder. A trailing comma leaves an empty item,
      // which is refused below like any unknown letter.
      const std::string_view item = list.substr(0, comma);
      bool* held = sameWord(item, "x")   ? &joint.holdX
                   : sameWord(item, "y") ? &joint.holdY
                   : sameWord(item, "r") ? &joint.holdRotation
                                         : nullptr;
      if (!held) fail(line.number, column, "hold= takes x, y and r, not " + quoted(item));
      if (*held) fail(line.number, column, quoted(item) + " is held twice");
      *held = true;
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
      column += static_cast<int>(comma + 1);
    }
  }

  void bar(const Line& line) {
    if (line.tokens.size() < 4)
      fail(line, line.tokens[0], "a bar is: bar NAME NODE1 NODE2 EI=VALUE [N=..] [EA=..] [hinge=..]");
    if (frame_.bars.size() == MaxBars) fail(line, line.tokens[0], "more than " + std::to_string(MaxBars) + " bars");
    Bar bar;
    bar.name = nameOf(line, line.tokens[1], "bar");
    remember(barLines_, bar.name, line, line.tokens[1], "bar");
    // The joints may not have been read yet, so the end tokens are kept for resolveEnds. One entry
    // per bar, in the order of frame_.bars, is what lets both be indexed alike; a fault between
    // the two push_backs ends the reading.
    endNames_.push_back({line, line.tokens[2], line.tokens[3]});
    const std::string first = nameOf(line, line.tokens[2], "joint"), second = nameOf(line, line.tokens[3], "joint");
    // Catches only a repeated name; two different joints at the same point are found by
    // checkLengths once coordinates are known.
    if (first == second)
      fail(line, line.tokens[3], "bar " + bar.name + " has zero length: it joins " + first + " to itself");
    bool haveBending = false;
    std::map<std::string, int> given;
    for (std::size_t k = 4; k < line.tokens.size(); ++k) {
      const Token& token = line.tokens[k];
      const std::size_t equals = token.text.find('=');
      if (equals == std::string_view::npos || equals == 0)
        fail(line, token, "unexpected " + quoted(token.text) + ": a bar takes EI=, N=, EA= and hinge=");
      std::string key(token.text.substr(0, equals));
      // Keys are lowered before the duplicate test, so N=1 n=2 counts as given twice.
      std::transform(key.begin(), key.end(), key.begin(), lower);
      const std::string_view value = token.text.substr(equals + 1);
      const int valueOffset = static_cast<int>(equals + 1);
      if (!given.emplace(key, token.column).second) fail(line, token, key + "= is given twice");
      if (key == "ei") {
        bar.bendingStiffness = positive(line, token, value, valueOffset, "EI");
        haveBending = true;
      } else if (key == "n") {
        bar.axialForce = numberOf(line, token, value, valueOffset);
      } else if (key == "ea") {
        bar.axialStiffness = positive(line, token, value, valueOffset, "EA");
      } else if (key == "hinge") {
        hinge(line, token, value, first, second, bar);
      } else {
        fail(line, token,
             "unknown " + quoted(token.text.substr(0, equals + 1)) + ": a bar takes EI=, N=, EA= and hinge=");
      }
    }
    // EI has no usable default, since loadRatio divides by it. A missing N leaves the force at 0,
    // and a missing EA means inextensible.
    if (!haveBending) fail(line, line.tokens[0], "bar " + bar.name + " has no EI=");
    bar.place = Place{line.number, line.tokens[0].column};
    frame_.bars.push_back(std::move(bar));
  }

  static ExactRational positive(const Line& line, const Token& token, std::string_view value, int offset,
                                const char* what) {
    ExactRational number = numberOf(line, token, value, offset);
    // Zero is refused along with negative values, and the fault points at the value, not at its
    // key.
    if (number.sign() <= 0) fail(line.number, token.column + offset, std::string(what) + " must be positive");
    return number;
  }

  static void hinge(const Line& line, const Token& token, std::string_view value, const std::string& first,
                    const std::string& second, Bar& bar) {
    // Skips the six characters of "hinge=" to reach the value.
    const int column = token.column + 6;
    // "both" is accepted in any letter case and tested before the joint names, which must match
    // exactly.
    if (sameWord(value, "both")) {
      bar.hinged[0] = bar.hinged[1] = true;
    } else if (value == first) {
      bar.hinged[0] = true;
    } else if (value == second) {
      bar.hinged[1] = true;
    } else {
      fail(line.number, column,
           "hinge at " + std::string(value.empty() ? "nothing" : value) + ": not an end of bar " + bar.name + " (" +
               first + " or " + second + ", or both)");
    }
  }

  void parameter(const Line& line) {
    if (line.tokens.size() != 2) fail(line, line.tokens[0], "the parameter is: parameter BAR");
    if (parameter_)
      fail(line, line.tokens[0],
           "the parameter is given twice (first on line " + std::to_string(parameter_->first) + ")");
    // Only the token and its line are kept, because the bar named may be declared further down;
    // chooseParameter looks it up.
    parameter_ = std::make_pair(line.number, line.tokens[1]);
  }

  void remember(FirstPlaces& places, const std::string& name, const Line& line, const Token& token, const char* what) {
    // emplace leaves an existing entry alone, so on a duplicate found still holds the line of the
    // first use.
    const auto [found, fresh] = places.emplace(name, line.number);
    if (!fresh)
      fail(line, token,
           std::string("duplicate ") + what + " name " + quoted(name) + " (first on line " +
               std::to_string(found->second) + ")");
  }

  void resolveEnds() {
    // The transparent std::less<> lets find take the token's string_view without building a
    // string.
    std::map<std::string, int, std::less<>> index;
    for (std::size_t i = 0; i < frame_.joints.size(); ++i) index.emplace(frame_.joints[i].name, static_cast<int>(i));
    for (std::size_t b = 0; b < frame_.bars.size(); ++b) {
      const EndNames& names = endNames_[b];
      for (int end = 0; end < 2; ++end) {
        const Token& token = end == 0 ? names.first : names.second;
        const auto found = index.find(token.text);
        if (found == index.end()) fail(names.line, token, "unknown joint " + quoted(token.text));
        frame_.bars[b].ends[end] = found->second;
      }
    }
  }

  void checkLengths() const {
    for (const Bar& bar : frame_.bars) {
      // The test is exact, with no tolerance: joints however close together are accepted if their
      // coordinates differ.
      if (squaredLength(frame_, bar).isZero())
        fail(bar.place.line, 0,
             "bar " + bar.name + " has zero length: " + frame_.joints[bar.ends[0]].name + " and " +
                 frame_.joints[bar.ends[1]].name + " stand at the same point");
    }
  }

  void chooseParameter(int lastLine) {
    // No bar exists to point at, so the fault is placed on the last line read.
    if (frame_.bars.empty()) fail(lastLine, 0, "the frame has no bar");
    if (parameter_) {
      const auto& [lineNumber, token] = *parameter_;
      for (std::size_t b = 0; b < frame_.bars.size(); ++b) {
        if (frame_.bars[b].name != token.text) continue;
        // The force must be strictly positive, which also keeps loadRatio from dividing by a zero
        // reference force.
        if (frame_.bars[b].axialForce.sign() <= 0)
          fail(lineNumber, token.column,
               "bar " + frame_.bars[b].name + " is not compressed (N = " + frame_.bars[b].axialForce.shortText() +
                   "): the parameter bar needs N > 0");
        setParameter(b);
        return;
      }
      fail(lineNumber, token.column, "unknown bar " + quoted(token.text));
    }
    // Without a parameter statement the first compressed bar in file order is taken, so reordering
    // the bars can change what x measures.
    for (std::size_t b = 0; b < frame_.bars.size(); ++b) {
      if (frame_.bars[b].axialForce.sign() > 0) {
        setParameter(b);
        return;
      }
    }
    fail(frame_.bars[0].place.line, 0, "no bar is compressed: nothing can buckle (give a bar N > 0)");
  }

  // nu of every bar within a million times the parameter's, so that a count
  // stays a count and a search ends.
  void checkRatios() const {
    // loadRatio compares squares of nu, so a factor of 10^6 in nu is 10^12 here. Both signs are
    // tested, as tension gives negative ratios, and a ratio of exactly 10^12 still passes.
    const ExactRational limit = ExactRational::fromDigits("1000000000000", "1");
    for (const Bar& bar : frame_.bars) {
      const ExactRational ratio = loadRatio(frame_, bar);
      if (ratio < -limit || limit < ratio)
        fail(bar.place.line, 0,
             "bar " + bar.name + ": its nu would be more than a million times the parameter's (bar " +
                 frame_.bars[static_cast<std::size_t>(frame_.parameterBar)].name + ")");
    }
  }

  void setParameter(std::size_t bar) {
    frame_.parameterBar = static_cast<int>(bar);
    // The reference is a copy of the bar's values, so it must be taken after the ends are resolved
    // and would not follow later changes to the bar.
    frame_.reference = referenceOf(frame_, frame_.bars[bar]);
  }

  // Keeps the bar's line with its end tokens, so that an unknown joint found after all lines are
  // read is still reported at its own line and column.
  struct EndNames {
    Line line;
    Token first, second;
  };

  FrameModel frame_;
  FirstPlaces jointLines_, barLines_;
  std::vector<EndNames> endNames_;
  // The line number and bar token of the parameter statement; empty when there is none.
  std::optional<std::pair<int, Token>> parameter_;
};

}  // namespace

std::variant<FrameModel, FrameProblem> readFrame(std::string_view text, const std::string& name) {
  if (text.size() > MaxFrameFileBytes)
    return FrameProblem{Place{}, "larger than " + std::to_string(MaxFrameFileBytes / (1024 * 1024)) + " MB"};
  try {
    Reader reader(name);
    int number = 0;
    // A final newline does not start another line: start then equals the size and the loop ends.
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view lineText = text.substr(start, end - start);
      // Drops the carriage return of a CRLF ending, which checkLine would otherwise refuse as a
      // control character.
      if (!lineText.empty() && lineText.back() == '\r') lineText.remove_suffix(1);
      start = end + 1;
      const Line line = splitLine(lineText, ++number);
      if (!line.tokens.empty()) reader.statement(line);
    }
    return reader.finish(std::max(number, 1));
  } catch (const Fault& fault) {
    return fault.problem;
  }
}

}  // namespace stabcrit::frame
