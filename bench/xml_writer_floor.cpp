// What writing a pain.001 file costs on its own: remitconv-pain001's XML writer (or, with
// --libxml2, libxml2's xmlTextWriter on a file descriptor, indented by two spaces as the
// program's writer lays it out), one PmtInf and PAYMENTS credit transfers of the shape the
// generator's payments take, with fixed texts, and nothing else: no input, no walk, no rule.
// bench/run.sh --pain times the converter against it as well as against the I/O floor.
//
//   xml_writer_floor [--libxml2] PAYMENTS OUTPUT
#include <fcntl.h>
#include <libxml/xmlwriter.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "convert/file_access.hpp"
#include "pain/xml_writer.hpp"

namespace {

// libxml2's writer: an element holding elements, one holding text, and an amount.
struct Libxml2Writer {
  xmlTextWriterPtr to;
  bool ok = true;

  void start(const char* name) { ok = xmlTextWriterStartElement(to, BAD_CAST name) >= 0 && ok; }
  void end() { ok = xmlTextWriterEndElement(to) >= 0 && ok; }
  void text(const char* name, const char* value) {
    ok = xmlTextWriterWriteElement(to, BAD_CAST name, BAD_CAST value) >= 0 && ok;
  }
  void amount(const char* currency, const char* value) {
    ok = xmlTextWriterWriteAttribute(to, BAD_CAST "Ccy", BAD_CAST currency) >= 0 && ok;
    ok = xmlTextWriterWriteString(to, BAD_CAST value) >= 0 && ok;
  }
};

// The program's writer, the same calls.
struct OwnWriter {
  remitconv::pain::XmlWriter& to;
  void start(const char* name) { to.start(name); }
  void end() { to.end(); }
  void text(const char* name, const char* value) { to.element(name, value); }
  void amount(const char* currency, const char* value) {
    to.attribute("Ccy", currency);
    to.text(value);
  }
};

template <typename Writer>
void writeTransfer(Writer& w) {
  w.start("CdtTrfTxInf");
  w.start("PmtId");
  w.text("EndToEndId", "INV-2026-1");
  w.end();
  w.start("Amt");
  w.start("InstdAmt");
  w.amount("EUR", "91393.85");
  w.end();
  w.end();
  w.start("CdtrAgt");
  w.start("FinInstnId");
  w.text("Nm", "BANQUE VTYLTTBUXU");
  w.start("PstlAdr");
  w.text("TwnNm", "LYON");
  w.end();
  w.end();
  w.end();
  w.start("Cdtr");
  w.text("Nm", "BENEFICIARY BLYIUORC 223114");
  w.start("PstlAdr");
  w.text("StrtNm", "23 RUE ZETKPUBHQCRO");
  w.text("PstCd", "69532");
  w.text("TwnNm", "LYON");
  w.text("Ctry", "FR");
  w.end();
  w.end();
  w.start("CdtrAcct");
  w.start("Id");
  w.start("Othr");
  w.text("Id", "07675727788500740373O73");
  w.end();
  w.end();
  w.end();
  w.start("RmtInf");
  w.text("Ustrd", "INV-2026-1");
  w.end();
  w.end();
}

template <typename Writer>
void writeDocument(Writer& w, long payments) {
  w.start("Document");
  w.start("CstmrCdtTrfInitn");
  w.start("PmtInf");
  for (long n = 0; n < payments; ++n) writeTransfer(w);
}

bool writeToHandle(void* context, const char* bytes, std::size_t length) {
  return remitconv::writeAll(remitconv::systemFileCalls(), *static_cast<int*>(context), bytes,
                             length);
}

}  // namespace

int main(int argc, char** argv) {
  const bool libxml2 = argc == 4 && std::strcmp(argv[1], "--libxml2") == 0;
  if (argc != 3 && !libxml2) {
    std::fprintf(stderr, "usage: xml_writer_floor [--libxml2] PAYMENTS OUTPUT\n");
    return 2;
  }
  const long payments = std::strtol(argv[argc - 2], nullptr, 10);
  int handle = ::open(argv[argc - 1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (handle < 0) return 1;
  if (!libxml2) {
    remitconv::pain::XmlWriter xml(writeToHandle, &handle);
    xml.declaration();
    OwnWriter w{xml};
    writeDocument(w, payments);
    return xml.finish() && ::close(handle) == 0 ? 0 : 1;
  }
  xmlOutputBufferPtr buffer = xmlOutputBufferCreateFd(handle, nullptr);
  xmlTextWriterPtr to = buffer == nullptr ? nullptr : xmlNewTextWriter(buffer);
  if (to == nullptr) return 1;
  xmlTextWriterSetIndent(to, 1);
  xmlTextWriterSetIndentString(to, BAD_CAST "  ");
  Libxml2Writer w{to};
  w.ok = xmlTextWriterStartDocument(to, "1.0", "UTF-8", nullptr) >= 0;
  writeDocument(w, payments);
  w.ok = xmlTextWriterEndDocument(to) >= 0 && w.ok;
  xmlFreeTextWriter(to);
  return w.ok && ::close(handle) == 0 ? 0 : 1;
}
