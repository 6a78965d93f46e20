// What libxml2's writer costs on its own for a pain.001 file: the same writer settings as
// remitconv-pain001 (xmlTextWriter on a file descriptor, indented by two spaces), one PmtInf
// and PAYMENTS credit transfers of the shape the generator's payments take, with fixed
// texts, and nothing else: no input, no walk, no rule. bench/run.sh --pain times the
// converter against it as well as against the I/O floor.
//
//   xml_writer_floor PAYMENTS OUTPUT
#include <fcntl.h>
#include <libxml/xmlwriter.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// An element holding elements, and an element holding text.
struct Writer {
  xmlTextWriterPtr to;
  bool ok = true;

  void start(const char* name) { ok = xmlTextWriterStartElement(to, BAD_CAST name) >= 0 && ok; }
  void end() { ok = xmlTextWriterEndElement(to) >= 0 && ok; }
  void text(const char* name, const char* value) {
    ok = xmlTextWriterWriteElement(to, BAD_CAST name, BAD_CAST value) >= 0 && ok;
  }
};

void writeTransfer(Writer& w) {
  w.start("CdtTrfTxInf");
  w.start("PmtId");
  w.text("EndToEndId", "INV-2026-1");
  w.end();
  w.start("Amt");
  w.start("InstdAmt");
  w.ok = xmlTextWriterWriteAttribute(w.to, BAD_CAST "Ccy", BAD_CAST "EUR") >= 0 && w.ok;
  w.ok = xmlTextWriterWriteString(w.to, BAD_CAST "91393.85") >= 0 && w.ok;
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: xml_writer_floor PAYMENTS OUTPUT\n");
    return 2;
  }
  const long payments = std::strtol(argv[1], nullptr, 10);
  const int handle = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (handle < 0) return 1;
  xmlOutputBufferPtr buffer = xmlOutputBufferCreateFd(handle, nullptr);
  xmlTextWriterPtr to = buffer == nullptr ? nullptr : xmlNewTextWriter(buffer);
  if (to == nullptr) return 1;
  xmlTextWriterSetIndent(to, 1);
  xmlTextWriterSetIndentString(to, BAD_CAST "  ");
  Writer w{to};
  w.ok = xmlTextWriterStartDocument(to, "1.0", "UTF-8", nullptr) >= 0;
  w.start("Document");
  w.start("CstmrCdtTrfInitn");
  w.start("PmtInf");
  for (long n = 0; n < payments; ++n) writeTransfer(w);
  w.ok = xmlTextWriterEndDocument(to) >= 0 && w.ok;
  xmlFreeTextWriter(to);
  return w.ok && ::close(handle) == 0 ? 0 : 1;
}
