// The pain.001 writer against libxml2's indenting writer: the same calls give the same
// bytes, escapes included, however long the document; a failing output is reported.
#include "pain/xml_writer.hpp"

#include <gtest/gtest.h>
#include <libxml/xmlwriter.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/xml_reference.hpp"

namespace remitconv::pain {
namespace {

// One call of a writer: start (name), attribute (name, value), text (value), end.
struct Call {
  char kind;  // 's', 'a', 't', 'e'
  std::string name;
  std::string value;
};

bool collect(void* context, const char* bytes, std::size_t length) {
  static_cast<std::vector<std::string>*>(context)->emplace_back(bytes, length);
  return true;
}

std::string ours(const std::vector<Call>& calls, std::vector<std::string>* pieces = nullptr) {
  std::vector<std::string> written;
  XmlWriter writer(collect, &written);
  writer.declaration();
  for (const Call& call : calls) {
    switch (call.kind) {
      case 's':
        writer.start(call.name);
        break;
      case 'a':
        writer.attribute(call.name, call.value);
        break;
      case 't':
        writer.text(call.value);
        break;
      default:
        writer.end();
        break;
    }
  }
  EXPECT_TRUE(writer.finish());
  std::string whole;
  for (const std::string& piece : written) whole += piece;
  if (pieces != nullptr) *pieces = written;
  return whole;
}

std::string libxml2s(const std::vector<Call>& calls) {
  xmlBufferPtr buffer = xmlBufferCreate();
  xmlBufferSetAllocationScheme(buffer, XML_BUFFER_ALLOC_DOUBLEIT);
  xmlTextWriterPtr writer = xmlNewTextWriterMemory(buffer, 0);
  xmlTextWriterSetIndent(writer, 1);
  xmlTextWriterSetIndentString(writer, BAD_CAST "  ");
  xmlTextWriterStartDocument(writer, "1.0", "UTF-8", nullptr);
  for (const Call& call : calls) {
    const auto* name = BAD_CAST call.name.c_str();
    const auto* value = BAD_CAST call.value.c_str();
    switch (call.kind) {
      case 's':
        xmlTextWriterStartElement(writer, name);
        break;
      case 'a':
        xmlTextWriterWriteAttribute(writer, name, value);
        break;
      case 't':
        xmlTextWriterWriteString(writer, value);
        break;
      default:
        xmlTextWriterEndElement(writer);
        break;
    }
  }
  xmlTextWriterEndDocument(writer);
  xmlFreeTextWriter(writer);
  std::string whole(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                    static_cast<std::size_t>(xmlBufferLength(buffer)));
  xmlBufferFree(buffer);
  return whole;
}

// Two long texts compared, the first difference shown (a diff of megabytes would not end).
::testing::AssertionResult sameBytes(const std::string& ours, const std::string& theirs) {
  if (ours == theirs) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < ours.size() && at < theirs.size() && ours[at] == theirs[at]) ++at;
  return ::testing::AssertionFailure()
         << "first difference at byte " << at << ": \"" << ours.substr(at, 40) << "\" against \""
         << theirs.substr(at, 40) << "\"";
}

Call s(std::string name) {
  return {'s', std::move(name), {}};
}
Call a(std::string name, std::string value) {
  return {'a', std::move(name), std::move(value)};
}
Call t(std::string value) {
  return {'t', {}, std::move(value)};
}
const Call e{'e', {}, {}};

TEST(XmlWriter, WritesWhatLibxml2sIndentingWriterWrites) {
  const std::vector<std::vector<Call>> documents = {
      // Nested elements, texts on their element's line.
      {s("Document"), a("xmlns", "urn:iso:std:iso:20022:tech:xsd:pain.001.001.09"), s("GrpHdr"),
       s("MsgId"), t("ORD-1"), e, s("InitgPty"), s("Nm"), t("ACME"), e, e, e, e},
      // An attribute before a text, and elements left open at the end.
      {s("Amt"), s("InstdAmt"), a("Ccy", "EUR"), t("12.50"), e, s("Open"), s("Deeper")},
      // An element without content, and one with an empty text.
      {s("A"), s("Empty"), e, s("Blank"), t(""), e, s("B"), a("k", "v"), e, e},
      // What a text or an attribute escapes, and what it leaves: UTF-8, an apostrophe.
      {s("A"), a("q", "a&b<c>d\"e'f"), s("T"),
       t("R&D <x> \"q\" it's\r\n\tdone \xc3\xa9\xe2\x82\xac"), e, s("U"), t("&&"), t(" then more"),
       e, e},
  };
  for (const std::vector<Call>& document : documents) {
    EXPECT_EQ(ours(document), libxml2s(document));
  }
}

TEST(XmlWriter, ALongDocumentGoesOutInPiecesAsLibxml2WouldWriteIt) {
  std::vector<Call> calls = {s("Document")};
  for (int i = 0; i < 40000; ++i) {
    calls.insert(calls.end(),
                 {s("CdtTrfTxInf"), s("EndToEndId"), t("E2E & " + std::to_string(i)), e, s("Nm"),
                  t(std::string(static_cast<std::size_t>(i % 140), 'x')), e, e});
  }
  calls.push_back(e);
  std::vector<std::string> pieces;
  const std::string written = ours(calls, &pieces);
  EXPECT_TRUE(sameBytes(written, libxml2s(calls)));
  EXPECT_GT(pieces.size(), 2U);
  // And the whole of it reads back to the same bytes through libxml2's parser and writer.
  EXPECT_TRUE(sameBytes(testing::libxml2Rewritten(written), written));
}

TEST(XmlWriter, AFailedWriteIsReportedAndNothingMoreIsWritten) {
  struct Failing {
    int calls = 0;
  } failing;
  const XmlWriter::Sink refuse = [](void* context, const char*, std::size_t) {
    ++static_cast<Failing*>(context)->calls;
    errno = ENOSPC;
    return false;
  };
  XmlWriter writer(refuse, &failing);
  writer.declaration();
  writer.start("Document");
  for (int i = 0; i < 100000; ++i) writer.element("Nm", "a name of some length");
  EXPECT_FALSE(writer.finish());
  EXPECT_TRUE(writer.failed());
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(failing.calls, 1);
  // Without a sink nothing is written and nothing fails.
  XmlWriter dry(nullptr, nullptr);
  dry.start("Document");
  dry.element("Nm", "x");
  EXPECT_TRUE(dry.dry());
  EXPECT_TRUE(dry.finish());
}

}  // namespace
}  // namespace remitconv::pain
