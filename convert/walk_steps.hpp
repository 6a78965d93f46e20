// The walk over one PAYMUL message, phase by phase, as a template over its observer, so
// that the converter's records go to its output buffer without a call through a pointer.
// Every search runs from the cursor, to the end of the input or of the group it belongs
// to; every parse moves the cursor past its segment, except those of LIN, of the batch
// group's MOA and NAD and of a payment's DTM. The walk ends at the first syntax error, at
// the first search that finds nothing it needs, at a refusal, or when the cursor reaches
// the end of the input.
#pragma once

#include <cerrno>
#include <type_traits>

#include "convert/formats.hpp"
#include "convert/walk.hpp"
#include "edifact/group_index.hpp"
#include "edifact/segment_parse.hpp"
#include "rules/builder_checks.hpp"

namespace remitconv {

namespace walk_steps {

// The steps that tell the observer nothing, in convert/walk.cpp.

// The walk ends here, for the reason noted in s.current; the first stop is the walk's.
bool stop(WalkState& s, WalkPhase phase, StopCause cause, ConversionResult result);

// A search that finds nothing it needs ends the walk.
bool notFound(WalkState& s, WalkPhase phase, std::string_view tag, Position from, Position end);

// Whether the interchange keeps to the standard service characters: false, the walk ended
// with -1, when its first segment (after the line breaks at its start) is a UNA whose
// component separator, element separator, release character or segment terminator is
// another ("UNA:+.? '" declares the standard ones; its decimal mark and reserved character
// are not looked at).
bool hasStandardServiceCharacters(WalkState& s);

// The syntax identifier (UNB 1.1) of the first UNB from `from` to the UNH, as the input
// holds it: empty without a UNB, "?" for a UNB that does not begin with one.
std::string_view interchangeSyntax(std::string_view input, Position from, Position unh);
// The character set it declares: ISO 8859-1 without a UNB.
TextCharset interchangeCharset(std::string_view syntax);

// The end of a batch group that has no SEQ: the first LIN, UNH or UNT after the LIN
// segment, or the end of the input.
Position batchEndWithoutPayments(const WalkState& s, Position lin);

enum class NextPayment : std::uint8_t { kFound, kNone, kNextBatch, kStopped };

// The next payment's SEQ, from the cursor. In a file of one batch, a LIN or UNH before that
// SEQ starts a second batch or message, which cannot be filed under this batch's header;
// in a file of several, a LIN or UNH from the cursor on (before the SEQ) ends the batch,
// and the cursor goes to it.
NextPayment findPayment(WalkState& s, Position& seq, bool severalBatches);

// The images and places of the batch before, forgotten as the next batch group begins, with
// the sum of its payments.
void forgetBatch(WalkState& s);

// The end of the payment group whose SEQ the cursor stands after, searched segment by
// segment: the first SEQ, LIN, UNH or UNT, or the end of the input; false when a NUL byte
// stopped the search, or when the input ends at the cursor.
bool searchGroupEnd(WalkState& s);

// The same end, found in one pass over the group's bytes where that pass can tell, by
// searchGroupEnd where it declines; both leave the same chain. Inline in the walk: the
// pass answers almost every group.
[[gnu::always_inline]] inline bool findGroupEnd(WalkState& s) {
  Position end = kNoSegment;
  if (!indexPaymentGroupBest(s.input, s.cursor, s.groupChain, end)) return searchGroupEnd(s);
  s.groupEnd = end;  // a segment at or after the cursor: the input goes on past it
  return true;
}

// Whether the FII image is of the party with this qualifier ("OR", "BF").
inline bool isOfParty(const FiiImage& image, std::string_view party) {
  return image.element<1>().substr(0, 2) == party && image.element<1>()[2] == ' ';
}

// Whether the problem just noted is a payment's own (a segment missing from its group, or
// a refusal of its records other than record numbers running out), past which the walk
// may go on with the next SEQ group.
bool isPaymentProblem(const WalkStop& problem);

// The report's stop and the result once the walk ended, finished or not.
ConversionResult endWalk(WalkState& s, bool finished);

inline Position endOf(const WalkState& s) {
  return static_cast<Position>(s.input.size());
}

template <WalkObserver Observer>
class Walker {
 public:
  Walker(WalkState& state, const RecordFormat& format, Observer& observer)
      : state_(state), format_(format), observer_(observer) {}

  ConversionResult walk() {
    WalkState& s = state_;
    const bool finished = [&] {
      if (!hasStandardServiceCharacters(s) || !readMessageHeader()) return false;
      for (;;) {
        if (!readBatch() || !built<BuilderCall::kHeader>(format_.buildHeader)) return false;
        NextPayment next = NextPayment::kNone;
        for (;;) {
          Position seq = kNoSegment;
          next = findPayment(s, seq, format_.severalBatches);
          if (next == NextPayment::kStopped) return false;
          if (next != NextPayment::kFound) break;
          if (!readPayment(seq) || !built<BuilderCall::kPayment>(format_.buildTransaction)) {
            if (!goOn()) return false;
          }
        }
        if (!built<BuilderCall::kTotal>(format_.buildTotal)) return false;
        if (next != NextPayment::kNextBatch) return true;
        forgetBatch(s);
        if (startsMessage() && !readMessageHeader()) return false;
      }
    }();
    const ConversionResult result = endWalk(s, finished);
    observer_.stopped(s, s.report.stop);
    return result;
  }

 private:
  // The parse of the segment at `segment`, with the elements the builders and the checks
  // read kept in the image: false on a syntax error, which ends the walk.
  template <ImageName name>
  bool parsed(WalkPhase phase, Position segment, Position& next) {
    WalkState& s = state_;
    auto& image = imageNamed<name>(s.images);
    using Image = std::remove_reference_t<decltype(image)>;
    // The format that reads fewer of an image (AFB 160 of an FII and a NAD) gets a parse of
    // its own, chosen at compile time per image; one walk serves every format, so that the
    // hot path is compiled once.
    constexpr std::uint32_t kEvery = kEveryFormatKept.of(name);
    constexpr std::size_t kFewerRow = rowKeepingFewer<name>();
    Parsed result{};
    if constexpr (kFewerRow < kOutputFormats.size()) {
      constexpr const KeptElements& kFewer = *kOutputFormats[kFewerRow].get().records.kept;
      result = format_.kept == &kFewer
                   ? parseSegment<Image, kFewer.of(name)>(s.input, segment, image)
                   : parseSegment<Image, kEvery>(s.input, segment, image);
    } else {
      result = parseSegment<Image, kEvery>(s.input, segment, image);
    }
    next = result.next;
    if (!result.failed) {
      observer_.segmentRead(SegmentSpan{name, segment, next});
      return true;
    }
    s.current.segment = segment;
    s.current.position = result.next - 1;
    return stop(s, phase, StopCause::kSyntaxError, kResultFileOrSyntax);
  }

  // The registry rows whose formats keep fewer elements of the image than every format
  // reads: how many, and the first of them (kOutputFormats.size() for none).
  struct FewerKept {
    std::size_t rows = 0;
    std::size_t first = kOutputFormats.size();
  };
  template <ImageName name>
  static consteval FewerKept keepingFewer() {
    FewerKept fewer;
    for (std::size_t row = 0; row < kOutputFormats.size(); ++row) {
      const KeptElements* kept = kOutputFormats[row].get().records.kept;
      if (kept->anyFormat || kept->of(name) == kEveryFormatKept.of(name)) continue;
      if (fewer.rows++ == 0) fewer.first = row;
    }
    return fewer;
  }
  template <ImageName name>
  static consteval std::size_t rowKeepingFewer() {
    static_assert(keepingFewer<name>().rows <= 1, "one parse apart per image at most");
    return keepingFewer<name>().first;
  }

  // The parse of the segment at the cursor, which then stands after it: false on a syntax
  // error, or when no byte of the input is left after it.
  template <ImageName name>
  bool parsedAtCursor(WalkPhase phase) {
    WalkState& s = state_;
    Position next = 0;
    if (!parsed<name>(phase, s.cursor, next)) return false;
    s.cursor = next;
    if (s.cursor < endOf(s)) return true;
    s.current.position = endOf(s);
    return stop(s, phase, StopCause::kEndOfInput, kResultSuccess);
  }

  // A segment the walk needs, searched from the cursor to end and parsed there.
  template <ImageName name>
  bool readSegment(WalkPhase phase, Position end, Position& found) {
    WalkState& s = state_;
    constexpr std::string_view tag = tagOf(name);
    const Position at = findSegment(s.input, tag, s.cursor, end);
    if (at == kNoSegment) return notFound(s, phase, tag, s.cursor, end);
    found = at;
    s.cursor = at;
    return parsedAtCursor<name>(phase);
  }

  // Builds the records of one builder call and hands them to the observer.
  template <BuilderCall call>
  bool built(RecordBuilder builder) {
    WalkState& s = state_;
    constexpr WalkPhase phase = call == BuilderCall::kHeader    ? WalkPhase::kWriteHeader
                                : call == BuilderCall::kPayment ? WalkPhase::kWritePayment
                                                                : WalkPhase::kWriteTotal;
    char* const room = observer_.room();
    BuiltRecords records = room != nullptr
                               ? BuiltRecords(std::span<char, kMaxBuiltBytes>(room, kMaxBuiltBytes))
                               : BuiltRecords();
    if (!builder(s.images, s.builders, records)) {
      s.current.refusal = records.refusal;
      s.current.fault = records.fault.image != ImageName::kNone
                            ? records.fault
                            : refusedElement(records.refusal, call, s.images);
      return stop(s, phase, StopCause::kRefused, kResultIncomplete);
    }
    bool written = false;
    if constexpr (call == BuilderCall::kHeader) {
      written = observer_.headerBuilt(s, records);
    } else if constexpr (call == BuilderCall::kPayment) {
      written = observer_.paymentBuilt(s, records);
    } else {
      written = observer_.totalBuilt(s, records);
    }
    if (!written) {
      // The failing write's own reason (a full disk's ENOSPC) reaches the reason line.
      s.current.systemError = errno != 0 ? errno : EIO;
      return stop(s, WalkPhase::kWriteOutput, StopCause::kOutputFile, kResultFileOrSyntax);
    }
    // Records built after the walk's first stop (a checker going on) are not the converter's.
    if (s.report.stop.cause == StopCause::kFinished) s.report.records += records.count;
    return true;
  }

  // Whether the cursor stands on a UNH: the next batch is another message's.
  bool startsMessage() const {
    return state_.input.substr(static_cast<std::size_t>(state_.cursor), 3) == "UNH";
  }

  // UNH from the cursor, checked to be a PAYMUL of release 96A, then BGM and DTM.
  bool readMessageHeader() {
    WalkState& s = state_;
    const Position unh = findSegment(s.input, "UNH", s.cursor, endOf(s));
    if (unh == kNoSegment) return notFound(s, WalkPhase::kFindMessage, "UNH", s.cursor, endOf(s));
    // The interchange's UNB stands before its first message.
    if (s.report.unhPos == kNoSegment) {
      s.builders.syntax = interchangeSyntax(s.input, s.cursor, unh);
      s.builders.charset = interchangeCharset(s.builders.syntax);
    }
    s.report.unhPos = unh;
    s.cursor = unh;
    if (!parsedAtCursor<ImageName::kUnh>(WalkPhase::kReadMessageHeader)) return false;
    const UnhImage& header = s.images.unhImage;
    // A type or release longer than its element is no PAYMUL 96A either, whatever it starts with.
    if (header.element<2>() != "PAYMUL" || header.element<4>() != "96A" || header.wasCut<2>() ||
        header.wasCut<4>()) {
      s.current.segment = unh;
      return stop(s, WalkPhase::kReadMessageHeader, StopCause::kNotPaymul96A, kResultNotPaymul96A);
    }
    return readSegment<ImageName::kBgm>(WalkPhase::kReadOrder, endOf(s), s.report.bgmPos) &&
           readSegment<ImageName::kDtm>(WalkPhase::kReadMessageDate, endOf(s), s.report.dtmPos);
  }

  // The batch's execution date: each DTM between LIN and the batch group's end is parsed,
  // in order, until one with qualifier 203 (requested execution date). The header writes
  // that date; without one it writes the message date.
  bool readExecutionDate(Position lin, Position batchEnd) {
    WalkState& s = state_;
    Position from = lin;
    for (;;) {
      const Position dtm = findSegment(s.input, "DTM", from, batchEnd);
      if (dtm == kNoSegment) return true;
      if (!parsed<ImageName::kBatchDtm>(WalkPhase::kReadBatchGroup, dtm, from)) {
        return false;
      }
      if (hasExecutionDate(s.images.batchDtmImage)) {
        s.report.batchDtmPos = dtm;
        return true;
      }
    }
  }

  // The first FII of the given party qualifier from the cursor to end, into the image, each
  // FII met on the way parsed (a syntax error ends the walk) and passed over when its party
  // is another.
  template <ImageName name>
  bool readQualifiedFii(WalkPhase phase, Position end, std::string_view party, Position& found) {
    WalkState& s = state_;
    const Position from = s.cursor;
    for (;;) {
      const Position at = phase == WalkPhase::kReadPayment
                              ? findSegment(s.input, "FII", s.cursor, end, s.groupChain)
                              : findSegment(s.input, "FII", s.cursor, end);
      if (at == kNoSegment) return notFound(s, phase, "FII", from, end);
      s.cursor = at;
      if (!parsedAtCursor<name>(phase)) return false;
      if (isOfParty(imageNamed<name>(s.images), party)) {
        found = at;
        return true;
      }
    }
  }

  // The NAD of the party with this qualifier (NAD 1) from `from` to end, else the first
  // NAD there, into the image: each NAD met before the one taken is parsed (all of them
  // when none has the qualifier), so that a syntax error in any ends the walk. `found` is
  // the NAD taken, kNoSegment when there is none; `next` the byte after it.
  template <ImageName name>
  bool readPartyNad(WalkPhase phase, Position from, Position end, const char (&party)[4],
                    Position& found, Position& next) {
    WalkState& s = state_;
    constexpr bool kAlongChain = name == ImageName::kNad;
    Position first = kNoSegment;
    Position firstNext = kNoSegment;
    Position last = kNoSegment;
    for (;;) {
      const Position at = kAlongChain ? findSegment(s.input, "NAD", from, end, s.groupChain)
                                      : findSegment(s.input, "NAD", from, end);
      if (at == kNoSegment) break;
      if (!parsed<name>(phase, at, from)) return false;
      last = at;
      if (imageNamed<name>(s.images).template elementIs<1>(party)) {
        found = at;
        next = from;
        return true;
      }
      if (first == kNoSegment) {
        first = at;
        firstNext = from;
      }
    }
    found = first;
    next = firstNext;
    // None of the party's: the first NAD, parsed again into the image when others came after.
    if (first != last) {
      Position again = 0;
      if (!parsed<name>(phase, first, again)) return false;
    }
    return true;
  }

  // LIN; the batch group's MOA (the declared total) and NAD, taken only from between LIN
  // and the first SEQ (a batch without payments still declares its total, taken from before
  // the end of its group, and needs no NAD); and the batch's own FII, before its first SEQ.
  bool readBatch() {
    WalkState& s = state_;
    const Position lin = findSegment(s.input, "LIN", s.cursor, endOf(s));
    if (lin == kNoSegment) return notFound(s, WalkPhase::kReadBatch, "LIN", s.cursor, endOf(s));
    s.report.linPos = lin;
    s.cursor = lin;
    Position next = 0;
    if (!parsed<ImageName::kLin>(WalkPhase::kReadBatch, lin, next)) {
      return false;
    }

    const Position firstSeq = findSegment(s.input, "SEQ", lin, endOf(s));
    const Position batchEnd = firstSeq != kNoSegment ? firstSeq : batchEndWithoutPayments(s, lin);
    const Position moa = findSegment(s.input, "MOA", lin, batchEnd);
    if (moa != kNoSegment) {
      s.report.batchMoaPos = moa;
      if (!parsed<ImageName::kBatchMoa>(WalkPhase::kReadBatchGroup, moa, next)) {
        return false;
      }
    }
    if (!readExecutionDate(lin, batchEnd)) return false;
    // The ordering party's NAD: the first NAD+OY there, else the first NAD.
    if (firstSeq != kNoSegment) {
      Position nad = kNoSegment;
      if (!readPartyNad<ImageName::kBatchNad>(WalkPhase::kReadBatchGroup, lin, firstSeq, "OY ", nad,
                                              next)) {
        return false;
      }
      if (nad != kNoSegment) s.report.batchNadPos = nad;
    }

    // The ordering account is the batch's first FII+OR: an FII of another party (a
    // beneficiary's or an intermediary's given at batch level) is read and passed over.
    const Position accountEnd = firstSeq != kNoSegment ? firstSeq : endOf(s);
    return readQualifiedFii<ImageName::kBatchFii>(WalkPhase::kReadBatchAccount, accountEnd, "OR",
                                                  s.report.batchFiiPos);
  }

  // A segment of the current payment's SEQ group, searched along the segments that the
  // search for the group's end stepped over.
  template <ImageName name>
  bool readPaymentSegment(Position& found) {
    constexpr std::string_view tag = tagOf(name);
    WalkState& s = state_;
    const Position at = findSegment(s.input, tag, s.cursor, s.groupEnd, s.groupChain);
    if (at == kNoSegment) return notFound(s, WalkPhase::kReadPayment, tag, s.cursor, s.groupEnd);
    found = at;
    s.cursor = at;
    return parsedAtCursor<name>(WalkPhase::kReadPayment);
  }

  // One SEQ group: its SEQ, then the end of the group (the first SEQ, LIN, UNH or UNT after
  // it, or the end of the input), inside which its MOA, DTM (if any), RFF, FII and NAD are
  // taken, each after the one before.
  bool readPayment(Position seq) {
    WalkState& s = state_;
    ++s.report.payments;
    s.report.seqPos = seq;
    s.cursor = seq;
    Position next = 0;
    if (!parsed<ImageName::kSeq>(WalkPhase::kReadPayment, seq, next)) {
      return false;
    }
    s.cursor = next;
    if (!findGroupEnd(s)) return false;
    if (!readPaymentSegment<ImageName::kPaymentMoa>(s.report.paymentMoaPos)) {
      return false;
    }
    // A payment may carry its own date; the cursor does not move for it.
    s.images.paymentDtmImage.clear();
    s.report.paymentDtmPos = kNoSegment;
    const Position dtm = findSegment(s.input, "DTM", s.cursor, s.groupEnd, s.groupChain);
    if (dtm != kNoSegment) {
      s.report.paymentDtmPos = dtm;
      if (!parsed<ImageName::kPaymentDtm>(WalkPhase::kReadPayment, dtm, next)) {
        return false;
      }
    }
    // The beneficiary's account is the group's first FII+BF: the ordering party's or an
    // intermediary's FII before it is read and passed over.
    return readPaymentSegment<ImageName::kRff>(s.report.paymentRffPos) &&
           readQualifiedFii<ImageName::kFii>(WalkPhase::kReadPayment, s.groupEnd, "BF",
                                             s.report.paymentFiiPos) &&
           readBeneficiaryNad();
  }

  // The beneficiary's NAD after the payment's FII: the first NAD+BE of the group, else its
  // first NAD; the cursor then stands after it.
  bool readBeneficiaryNad() {
    WalkState& s = state_;
    Position nad = kNoSegment;
    Position next = 0;
    if (!readPartyNad<ImageName::kNad>(WalkPhase::kReadPayment, s.cursor, s.groupEnd, "BE ", nad,
                                       next)) {
      return false;
    }
    if (nad == kNoSegment) return notFound(s, WalkPhase::kReadPayment, "NAD", s.cursor, s.groupEnd);
    s.report.paymentNadPos = nad;
    s.cursor = next;
    if (s.cursor < endOf(s)) return true;
    s.current.position = endOf(s);
    return stop(s, WalkPhase::kReadPayment, StopCause::kEndOfInput, kResultSuccess);
  }

  // After a payment's problem: whether the observer takes it and the walk goes on with the
  // next SEQ group, with the problem handed over as the state stands.
  bool goOn() {
    WalkState& s = state_;
    if (!isPaymentProblem(s.current) || !observer_.paymentRefused(s, s.current)) return false;
    if (s.current.cause == StopCause::kNotFound) s.cursor = s.groupEnd;
    s.current = WalkStop{};
    return true;
  }

  WalkState& state_;
  const RecordFormat& format_;
  Observer& observer_;
};

}  // namespace walk_steps

// Walks the message in state.input (less than 2 GiB) for one format, keeping in the images
// the elements the format's `kept` names. The result is -4 when the walk ends without the
// total record and nothing else went wrong.
template <WalkObserver Observer>
ConversionResult walkMessage(WalkState& state, const RecordFormat& format, Observer& observer) {
  return walk_steps::Walker<Observer>(state, format, observer).walk();
}

// Whether an input can be walked at all: false, with the stop and result noted, for one of
// 2 GiB or more (-2) or an empty one (-4).
bool isWalkable(std::string_view input, WalkState& state);

// The walk over an interchange in memory, writing nothing: state receives the images, the
// report and the counts as the walk left them. An input of 2 GiB or more gives -2.
template <WalkObserver Observer>
ConversionResult examine(std::string_view input, const RecordFormat& format, WalkState& state,
                         Observer& observer) {
  state.input = input;
  if (!isWalkable(input, state)) return state.error;
  return walkMessage(state, format, observer);
}

}  // namespace remitconv
