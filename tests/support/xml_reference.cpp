/*
 * Parses XML into a libxml2 tree and writes that tree out again with libxml2's indenting writer,
 * giving tests a text to compare with. libxml2Rewritten owns the document, buffer and writer;
 * rewrite walks the tree depth first and reports failure through its result. A parse or write that
 * fails ends in an empty string.
 */
#include "support/xml_reference.hpp"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include <memory>

namespace remitconv::testing {
namespace {

const char* name(const xmlChar* text) {
  return reinterpret_cast<const char*>(text);
}

// One element, its namespace declarations and attributes, then its children, in order. An
// element without children was written with an empty text (<Nm></Nm>, never <Nm/>): the
// parser keeps no empty text, so it is given one again.
bool rewrite(xmlTextWriterPtr writer, xmlNodePtr element) {
  bool fine = xmlTextWriterStartElement(writer, element->name) >= 0;
  // libxml2 keeps declarations apart from attributes, so they need their own loop. Each goes out
  // as plain xmlns, without a prefix.
  for (xmlNsPtr ns = element->nsDef; ns != nullptr; ns = ns->next) {
    fine = fine && xmlTextWriterWriteAttribute(writer, BAD_CAST "xmlns", ns->href) >= 0;
  }
  for (xmlAttrPtr attribute = element->properties; attribute != nullptr;
       attribute = attribute->next) {
    // The string is a fresh allocation to be released with xmlFree, and null stands for an empty
    // value.
    const std::unique_ptr<xmlChar, void (*)(void*)> value(
        xmlNodeListGetString(element->doc, attribute->children, 1), xmlFree);
    fine = fine && xmlTextWriterWriteAttribute(writer, attribute->name,
                                               value ? value.get() : BAD_CAST "") >= 0;
  }
  if (element->children == nullptr)
    fine = fine && xmlTextWriterWriteString(writer, BAD_CAST "") >= 0;
  // Other node types, such as comments, are left out; CDATA comes back as ordinary escaped text.
  for (xmlNodePtr child = element->children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) {
      fine = fine && rewrite(writer, child);
    } else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      fine = fine && xmlTextWriterWriteString(writer, child->content) >= 0;
    }
  }
  return fine && xmlTextWriterEndElement(writer) >= 0;
}

}  // namespace

std::string libxml2Rewritten(std::string_view xml) {
  // NOBLANKS drops the input's own indentation, which would otherwise be written as text beside
  // the writer's.
  const std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> document(
      xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "written.xml", nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
      xmlFreeDoc);
  if (!document) return {};
  const std::unique_ptr<xmlBuffer, void (*)(xmlBufferPtr)> buffer(xmlBufferCreate(), xmlBufferFree);
  xmlBufferSetAllocationScheme(buffer.get(), XML_BUFFER_ALLOC_DOUBLEIT);
  xmlTextWriterPtr writer = xmlNewTextWriterMemory(buffer.get(), 0);
  if (writer == nullptr) return {};
  xmlTextWriterSetIndent(writer, 1);
  xmlTextWriterSetIndentString(writer, BAD_CAST "  ");
  bool fine = xmlTextWriterStartDocument(writer, "1.0", "UTF-8", nullptr) >= 0;
  fine = fine && rewrite(writer, xmlDocGetRootElement(document.get()));
  // The call stands before "&& fine" so that the document is ended even after an earlier failure.
  fine = xmlTextWriterEndDocument(writer) >= 0 && fine;
  xmlFreeTextWriter(writer);  // flushes into the buffer
  if (!fine) return {};
  // Copies the bytes out before the buffer is freed on return.
  return {name(xmlBufferContent(buffer.get())),
          static_cast<std::size_t>(xmlBufferLength(buffer.get()))};
}

}  // namespace remitconv::testing
