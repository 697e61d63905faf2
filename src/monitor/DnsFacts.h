#pragma once

#include "DNSSnapshot.h"
#include "DomainLookup.h"

#include <QStringList>

#include <optional>

// What a check may conclude from a DNS snapshot and a lookup. A DNS question that failed says
// nothing about its records: its list is empty because nobody could ask, not because the domain
// has none. These helpers keep such a list from passing for an answer.
namespace DnsFacts {

// Whether a watched domain resolves, from its quick snapshot (IPv4 only); none when the
// snapshot failed or the address question failed without giving any address.
std::optional<bool> watchedResolution(const DNSSnapshot &dns);

// Whether a domain resolves, from a full snapshot (IPv4 and IPv6); none when no address was
// found and one of the two address questions failed.
std::optional<bool> resolution(const DNSSnapshot &dns);

bool hasAddresses(const DNSSnapshot &dns);

// Lists of texts compared as sets: order and repetitions do not count.
bool sameSet(const QStringList &a, const QStringList &b);

// The lookup's verdict was inferred from the domain's nameservers because no registry answered;
// it says nothing about expiry, registrar or statuses.
bool isInferredFromDns(const DomainLookup &lookup);

// The snapshot to keep: `fresh`, except that for every question that failed in it the last list
// known from `previous` (answered there, or carried there from an earlier check) is kept. The
// question stays marked failed and is marked carried, so that nobody takes the list for this
// check's answer. A failed DNS snapshot counts as failed nameserver and address questions.
DNSSnapshot keepKnownLists(DNSSnapshot fresh, const std::optional<DNSSnapshot> &previous);

} // namespace DnsFacts
