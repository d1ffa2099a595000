/*
 * Writes an OLE compound file holding one stream, using libgsf. The calls go in order: Create
 * opens the disk file and the container on top of it, SetClass optionally marks the container,
 * CreateStream and WriteStream add the data, and Close finishes everything. Impl holds the three
 * libgsf objects and remembers the result of closing. Errors from libgsf are turned into Error
 * values with a fallback text.
 */
#include "reports/workbook/QNCompoundFile.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <mutex>

namespace qn {

namespace {

void EnsureGsfInitialised()
{
    // Once per process and never undone: libgsf shares libxml2 with the XML import, and
    // its shutdown would pull the parser's globals from under it.
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

// Takes over the GError: its message is copied into the result before it is freed. With no error
// given, the code is -1 and the text is the fallback.
Error FromGError(GError* error, const char* fallback)
{
    Error result{-1, fallback};
    if (error) {
        result.code = error->code;
        if (error->message)
            result.message = error->message;
        g_error_free(error);
    }
    return result;
}

Error FromOutput(GsfOutput* output, const char* fallback)
{
    // The error still belongs to the output, so unlike in FromGError it is read but not freed.
    const GError* error = output ? gsf_output_error(output) : nullptr;
    Error result{-1, fallback};
    if (error) {
        result.code = error->code;
        if (error->message)
            result.message = std::string(fallback) + ": " + error->message;
    }
    return result;
}

} // namespace

// Holds one reference to each libgsf object. They are released in reverse order of creation, and
// any of them may be null when Create or CreateStream failed or was never called.
struct CQNCompoundFile::Impl {
    GsfOutput* sink = nullptr;
    GsfOutfile* root = nullptr;
    GsfOutput* stream = nullptr;
    bool closed = false;
    Result<void> closeResult;

    ~Impl()
    {
        if (stream)
            g_object_unref(stream);
        if (root)
            g_object_unref(root);
        if (sink)
            g_object_unref(sink);
    }
};

CQNCompoundFile::CQNCompoundFile() : m_impl(std::make_unique<Impl>())
{
    EnsureGsfInitialised();
}

CQNCompoundFile::~CQNCompoundFile()
{
    // The result is dropped here, as a destructor cannot report it; a caller that must know
    // whether the file was finished has to call Close itself.
    if (IsOpen() && !m_impl->closed)
        (void)Close();
}

bool CQNCompoundFile::IsOpen() const
{
    return m_impl->root != nullptr;
}

Result<void> CQNCompoundFile::Create(const std::string& path)
{
    // The sink is kept after Close, so one object makes one file. If opening the path failed, the
    // sink is still null and Create may be called again.
    if (m_impl->sink)
        return Fail(-1, "compound file already created");
    GError* error = nullptr;
    m_impl->sink = gsf_output_stdio_new(path.c_str(), &error);
    if (!m_impl->sink)
        return FromGError(error, "cannot create the file");
    // A sink was returned, so an error set beside it does not count, but it still has to be freed.
    if (error)
        g_error_free(error);
    // 512-byte sectors and 64-byte mini sectors: the layout every reader expects.
    m_impl->root = gsf_outfile_msole_new_full(m_impl->sink, 512, 64);
    if (!m_impl->root)
        return Fail(-1, "cannot start the compound file");
    return {};
}

bool CQNCompoundFile::SetClass(const ClassId& classId)
{
    if (!m_impl->root)
        return false;
    return gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(m_impl->root), classId.data());
}

Result<void> CQNCompoundFile::CreateStream(const std::string& name)
{
    // The stream pointer is never reset, which limits the file to one stream.
    if (!m_impl->root || m_impl->stream)
        return Fail(-1, "no compound file to add a stream to");
    // FALSE asks for a stream rather than a directory.
    m_impl->stream = gsf_outfile_new_child(m_impl->root, name.c_str(), FALSE);
    if (!m_impl->stream)
        return FromOutput(GSF_OUTPUT(m_impl->root), "cannot create the stream");
    return {};
}

Result<void> CQNCompoundFile::WriteStream(const std::vector<uint8_t>& bytes)
{
    if (!m_impl->stream || m_impl->closed)
        return Fail(-1, "no stream to write to");
    // Repeated calls append, since the output keeps its own position.
    if (!gsf_output_write(m_impl->stream, bytes.size(), bytes.data()))
        return FromOutput(m_impl->stream, "cannot write the stream");
    return {};
}

Result<void> CQNCompoundFile::Close()
{
    // Later calls repeat the first result, so calling Close twice is harmless and still reports a
    // failure.
    if (m_impl->closed)
        return m_impl->closeResult;
    m_impl->closed = true;
    if (!m_impl->root)
        return m_impl->closeResult = Fail(-1, "the compound file was never created");

    // Collects the first failure; later ones do not replace it.
    Result<void> result;
    // Children first: the directory is written when the root closes, and the root closes
    // its sink. Every step runs even after a failure so that nothing stays half open.
    if (m_impl->stream && !gsf_output_is_closed(m_impl->stream)
        && !gsf_output_close(m_impl->stream))
        result = FromOutput(m_impl->stream, "cannot finish the stream");
    GsfOutput* root = GSF_OUTPUT(m_impl->root);
    // The order of the conditions matters: result.ok() comes last, so the close is carried out
    // even when the stream failed before it, and just the recording of a second error is skipped.
    if (!gsf_output_is_closed(root) && !gsf_output_close(root) && result.ok())
        result = FromOutput(root, "cannot finish the compound file");
    // Closes the sink if the root has not already done so.
    if (!gsf_output_is_closed(m_impl->sink) && !gsf_output_close(m_impl->sink) && result.ok())
        result = FromOutput(m_impl->sink, "cannot close the file");
    // The root may have closed its sink itself and recorded the failure there.
    if (result.ok() && gsf_output_error(m_impl->sink))
        result = FromOutput(m_impl->sink, "cannot close the file");
    return m_impl->closeResult = result;
}

} // namespace qn
