/*
 * Converts text between UTF-8 and CP932 through iconv, opening a fresh converter for each call.
 * convert does the work for both directions: it grows an output buffer until the whole input fits,
 * then flushes the converter's closing state, and reports either the text or the byte offset where
 * conversion stopped. The optional-returning pair keeps only the text and drops the failure
 * detail.
 */
#include "catalog/cp932.h"

#include <cerrno>
#include <iconv.h>

namespace tavimo::shell {

namespace {

// Owns one iconv descriptor and closes it on destruction; copying is deleted so the descriptor is
// closed exactly once.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open signals failure with (iconv_t)-1, so that value marks a converter that is never
    // used or closed.
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// One descriptor per call keeps the conversion free of shared state, so it is
// safe from any thread.
Cp932Conversion convert(const char* to, const char* from, std::string_view input)
{
    Cp932Conversion result;
    Converter converter(to, from);
    // A default Cp932Conversion already carries NoConverter, so returning it unchanged reports the
    // missing converter.
    if (!converter.valid())
        return result; // NoConverter
    // Empty input succeeds with empty text and never reaches iconv.
    if (input.empty()) {
        result.status = Cp932Status::Ok;
        return result;
    }

    // Starting room is twice the input plus 16 bytes, so 3 input bytes get 22; E2BIG doubles it as
    // often as needed.
    std::string out(input.size() * 2 + 16, '\0');
    // iconv does not write through its input pointer; it only takes char**.
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    std::size_t used = 0;
    bool flushing = false;
    for (;;) {
        char* outPtr = out.data() + used;
        std::size_t outLeft = out.size() - used;
        // The second pass, with null input, lets a stateful target write its reset sequence before
        // the text is cut to size.
        std::size_t rc = flushing ? iconv(converter.get(), nullptr, nullptr, &outPtr, &outLeft)
                                  : iconv(converter.get(), &in, &inLeft, &outPtr, &outLeft);
        // used is recomputed from outLeft after every call, so bytes written before an E2BIG are
        // kept.
        used = out.size() - outLeft;
        if (rc != static_cast<std::size_t>(-1)) {
            if (flushing)
                break;
            flushing = true; // write any closing shift sequence
            continue;
        }
        if (errno == E2BIG) {
            // The next round resumes writing at used, and in and inLeft already point past the
            // bytes iconv consumed.
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ (invalid or unconvertible) or EINVAL (cut-off sequence).
        result.status = Cp932Status::InvalidInput;
        // inLeft counts the bytes not consumed, so a 10-byte input stopped with 4 left reports
        // offset 6.
        result.errorOffset = input.size() - inLeft;
        return result;
    }
    out.resize(used);
    result.status = Cp932Status::Ok;
    result.text = std::move(out);
    return result;
}

std::optional<std::string> textIfOk(Cp932Conversion conversion)
{
    if (!conversion.ok())
        return std::nullopt;
    return std::move(conversion.text);
}

} // namespace

Cp932Conversion toCp932(std::string_view utf8)
{
    return convert("CP932", "UTF-8", utf8);
}

Cp932Conversion fromCp932(std::string_view cp932)
{
    return convert("UTF-8", "CP932", cp932);
}

std::optional<std::string> utf8ToCp932(std::string_view utf8)
{
    return textIfOk(toCp932(utf8));
}

std::optional<std::string> cp932ToUtf8(std::string_view cp932)
{
    return textIfOk(fromCp932(cp932));
}

} // namespace tavimo::shell
