/*
 * Judges DNS snapshots so that a failed question is not mistaken for an empty answer. The two
 * resolution tests have three outcomes: true, false, or none when a failure leaves the matter
 * open. keepKnownLists fills the lists of failed questions from the previous snapshot, one
 * question at a time, and marks them as carried.
 */
#include "DnsFacts.h"

#include <QSet>

namespace DnsFacts {

using Question = DNSSnapshot::Question;

bool hasAddresses(const DNSSnapshot &dns)
{
    return !dns.addresses.isEmpty() || !dns.ipv6.isEmpty();
}

std::optional<bool> watchedResolution(const DNSSnapshot &dns)
{
    // Tested before the addresses, so a failed snapshot gives none even if it holds some;
    // resolution() tests them the other way round.
    if (dns.status == DNSSnapshot::Status::error)
        return std::nullopt;
    if (hasAddresses(dns))
        return true;
    if (!dns.answered(Question::a))
        return std::nullopt;
    return false;
}

std::optional<bool> resolution(const DNSSnapshot &dns)
{
    if (hasAddresses(dns))
        return true;
    // False needs both questions answered: an empty IPv4 answer with a failed IPv6 question gives
    // none.
    if (dns.status == DNSSnapshot::Status::error || !dns.answered(Question::a) || !dns.answered(Question::aaaa))
        return std::nullopt;
    return false;
}

bool sameSet(const QStringList &a, const QStringList &b)
{
    return QSet<QString>(a.cbegin(), a.cend()) == QSet<QString>(b.cbegin(), b.cend());
}

bool isInferredFromDns(const DomainLookup &lookup)
{
    return lookup.source == QLatin1String("DNS");
}

DNSSnapshot keepKnownLists(DNSSnapshot fresh, const std::optional<DNSSnapshot> &previous)
{
    // Marked as failed here so that the loop below carries these two lists as well.
    if (fresh.status == DNSSnapshot::Status::error) {
        fresh.failed.insert(Question::ns);
        fresh.failed.insert(Question::a);
    }
    fresh.carried.clear();
    if (!previous)
        return fresh;
    // The previous picture's list is the last one known whether it was answered then or carried
    // itself: however many checks fail in a row, the last answer survives, and keeps its mark.
    for (const Question question : std::as_const(fresh.failed)) {
        if (!previous->known(question))
            continue;
        switch (question) {
        case Question::ns:
            fresh.nameservers = previous->nameservers;
            break;
        case Question::a:
            fresh.addresses = previous->addresses;
            break;
        case Question::aaaa:
            fresh.ipv6 = previous->ipv6;
            break;
        case Question::mx:
            fresh.mx = previous->mx;
            break;
        case Question::txt:
            // spf goes with txt: both belong to this one question, and copying only one would mix
            // two checks.
            fresh.txt = previous->txt;
            fresh.spf = previous->spf;
            break;
        case Question::wwwCname:
            fresh.wwwCNAME = previous->wwwCNAME;
            break;
        case Question::dmarc:
            fresh.dmarc = previous->dmarc;
            break;
        case Question::dkim:
            fresh.dkimSelectors = previous->dkimSelectors;
            break;
        }
        fresh.carried.insert(question);
    }
    return fresh;
}

} // namespace DnsFacts
