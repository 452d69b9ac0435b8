#include "helpfixture.h"

#include <cstdlib>
#include <stdexcept>

namespace velmaro::test {

namespace {

// A path as one word of a shell command.
std::string quoted(const std::string &path)
{
    std::string word = "'";
    for (const char c : path)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

} // namespace

CompiledHelpFile::CompiledHelpFile(const std::vector<Source> &sources)
{
    if (std::string(VELMARO_CHMCMD).empty())
        return;
    std::string project = "[OPTIONS]\nCompatibility=1.1 or later\nCompiled file=test.chm\n"
                          "Default topic=index.html\nLanguage=0x411 Japanese\nTitle=test\n";
    std::string files = "\n[FILES]\n";
    for (const auto &[name, bytes] : sources) {
        m_folder.create(name, bytes);
        if (name == "contents.hhc")
            project += "Contents file=contents.hhc\n";
        files += name + "\n";
    }
    m_folder.create("test.hhp", project + files);
    // The same steps as the build's: compile, then mend the header.
    const std::string compile = "cd " + quoted(m_folder.path()) + " && " + quoted(VELMARO_CHMCMD)
        + " test.hhp >/dev/null 2>&1 && " + quoted(VELMARO_CMAKE)
        + " -DCHM=test.chm -DDD=" + quoted(VELMARO_DD) + " -P " + quoted(VELMARO_MEND_CHM_HEADER);
    if (std::system(compile.c_str()) != 0)
        throw std::runtime_error("cannot compile a help file in " + m_folder.path());
    m_path = m_folder.pathOf("test.chm");
}

std::string CompiledHelpFile::entry(const std::string &name, const std::string &local)
{
    return "<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"" + name
        + "\"><param name=\"Local\" value=\"" + local + "\"></object>\n";
}

} // namespace velmaro::test
