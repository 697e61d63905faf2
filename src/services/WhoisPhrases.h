#pragma once

#include <QStringView>

#include <span>

// What registries say in words about a name, in their own languages and layouts: the one table
// the WHOIS reader matches statements and status values against. Each entry names the registry
// (or registry family) whose documented replies it comes from.
namespace WhoisPhrases {

enum class Says {
    notFound, // the name is not registered
    state,    // registered, in a state of its life (expiry, hold, redemption, pending delete)
    reserved, // the registry keeps the name back
    refusal,  // no answer: limits, quotas, blocked clients, bad queries
};

enum class Form {
    // The value of a status field is exactly the phrase ("Status: free").
    statusValue,
    // A line that opens a paragraph starts with the phrase ("No match for ...").
    lineStart,
    // A line that opens a paragraph is the phrase and nothing more ("available").
    wholeLine,
    // A line that opens a paragraph names the domain first and then says the phrase:
    // "example.nl is free", "The domain example.bg does not exist", "x.cl: no entries found".
    afterSubject,
    // A short line that opens a paragraph holds the phrase anywhere (languages that put the
    // subject first without blanks, such as "요청하신 도메인은 등록되어 있지 않습니다").
    inShortLine,
    // Anywhere in any line (refusals only: registries print them in every shape).
    anywhere,
};

struct Phrase
{
    Says says;
    Form form;
    const char16_t *words;   // lowercased, blanks single
    const char *registry;    // whose replies print it
    const char16_t *status = nullptr; // for a state: the registry status it stands for
};

std::span<const Phrase> table();

} // namespace WhoisPhrases
