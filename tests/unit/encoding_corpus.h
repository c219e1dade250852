// A generated corpus of legacy-encoded texts for checking the encoding detector: prose of
// random words of a language, encoded with one of the encodings used for it, at any size, either
// all of it in the language or with the language only in one place (the start, the middle or the
// end) of English text.
#pragma once

#include "documents/encoding.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessel::encoding::corpus {

// A language for the generator: its name, which sources() and language() look it up by, and the
// words prose() draws from. Both hold views into string literals, so the data lives for the whole
// program.
struct Language {
    std::string_view name;
    // prose() picks each word as words[random.below(words.size())], so each language needs at
    // least one word; the words' byte lengths, not their character counts, drive the line breaks.
    std::vector<std::string_view> words;  // UTF-8
};

// English is kept apart from languages(): it fills the text around the passage in Start, Middle
// and End documents, and language() returns it for any name it does not find. Its words are all
// ASCII, so every non-ASCII byte of such a document comes from the passage, or from the one byte
// inserted for UTF-8.
inline Language const ENGLISH { "English",
    { "the", "of", "and", "to", "in", "is", "was", "that", "for", "with", "as", "on", "by", "this", "from",
        "which", "river", "house", "letter", "market", "village", "morning", "window", "summer", "road",
        "garden", "people", "small", "between", "after", "during", "under", "water", "north", "station" } };

// The list is built on the first call as a function-local static and returned by reference from
// then on, so callers may keep the reference and the views in it.
inline std::vector<Language> const& languages()
{
    // Hebrew visual is its own entry, paired in sources() with ISO-8859-8 while Hebrew is paired
    // with windows-1255.
    static std::vector<Language> const all {
        { "French", { "le", "la", "les", "et", "à", "où", "été", "élève", "déjà", "très", "après", "être", "même",
                        "château", "forêt", "garçon", "français", "naïve", "Noël", "hôpital", "île", "fenêtre",
                        "maître", "égalité", "père", "mère", "théâtre", "rivière", "année", "première", "cœur",
                        "œuvre", "déçu", "ça", "voilà", "dans", "pour", "avec", "une", "sur" } },
        { "German", { "der", "die", "und", "für", "über", "schön", "Mädchen", "Straße", "größer", "Bücher",
                        "Küche", "Tür", "müssen", "hören", "Frühling", "weiß", "Grüße", "Äpfel", "Österreich",
                        "mit", "nicht", "auch", "sich", "Wald", "Stadt", "heute", "Mühle", "Fluss" } },
        { "Spanish", { "el", "la", "de", "que", "y", "en", "año", "niño", "mañana", "corazón", "canción",
                         "después", "también", "más", "árbol", "está", "aquí", "señor", "pequeño", "fácil",
                         "música", "jardín", "ciudad", "montaña", "español", "lección", "¿qué", "¡hola" } },
        { "Portuguese", { "não", "são", "coração", "mãe", "irmão", "você", "está", "também", "português",
                            "avó", "lição", "pão", "cidade", "família", "manhã", "rua", "de", "que", "uma" } },
        { "Swedish", { "och", "att", "är", "på", "för", "år", "över", "någon", "även", "människor", "sjö",
                         "skön", "väg", "höst", "båt", "gård", "små", "också", "där", "när", "kött" } },
        { "Russian", { "и", "в", "не", "на", "я", "быть", "он", "с", "что", "а", "по", "это", "она", "этот", "к",
                         "но", "они", "мы", "как", "из", "у", "который", "то", "за", "свой", "весь", "год", "от",
                         "так", "для", "человек", "время", "жизнь", "дело", "рука", "работа", "слово", "место",
                         "вопрос", "дом", "город", "земля", "сторона", "голова", "друг", "день", "глаз" } },
        { "Bulgarian", { "и", "в", "на", "не", "че", "се", "да", "от", "за", "е", "съм", "това", "който",
                           "година", "човек", "град", "време", "живот", "България", "държава", "българин",
                           "още", "може", "трябва", "много", "къща", "път", "вода", "земя" } },
        { "Greek", { "και", "το", "η", "ο", "να", "του", "της", "σε", "με", "που", "για", "είναι", "θα", "από",
                       "δεν", "στο", "ένα", "άνθρωπος", "χρόνος", "ημέρα", "πόλη", "θάλασσα", "ζωή", "σπίτι",
                       "δρόμος", "νερό", "ουρανός", "ήλιος", "γλώσσα", "Ελλάδα", "μικρός", "μεγάλος", "Άνοιξη",
                       "Άγιος", "Άρτα", "Άλλωστε" } },
        { "Hebrew", { "של", "את", "על", "זה", "לא", "הוא", "עם", "היא", "אני", "כל", "גם", "אבל", "מה", "יש",
                        "שלום", "בית", "ספר", "עיר", "ארץ", "ישראל", "מים", "יום", "לילה", "אדם", "דרך",
                        "ילד", "אהבה", "שמש", "ירושלים" } },
        // The same words stored right to left, as "visual" Hebrew files have them.
        { "Hebrew visual", { "לש", "תא", "לע", "הז", "אל", "אוה", "םע", "איה", "ינא", "לכ", "םג", "לבא", "המ", "שי",
                               "םולש", "תיב", "רפס", "ריע", "ץרא", "לארשי", "םימ", "םוי", "הליל", "םדא", "ךרד",
                               "דלי", "הבהא", "שמש", "םילשורי" } },
        { "Thai", { "การ", "ที่", "ของ", "และ", "ใน", "เป็น", "มี", "ได้", "ไม่", "ให้", "จะ", "ว่า", "คน",
                      "ประเทศ", "ไทย", "ภาษา", "บ้าน", "เมือง", "น้ำ", "วัน", "เวลา", "โรงเรียน", "หนังสือ",
                      "อาหาร", "ทะเล", "ภูเขา", "ครอบครัว" } },
        { "Arabic", { "في", "من", "على", "إلى", "أن", "هذا", "التي", "الذي", "كان", "عن", "مع", "هذه",
                        "العربية", "الكتاب", "المدينة", "البيت", "الماء", "الشمس", "يوم", "سنة", "رجل", "امرأة",
                        "طريق", "مدرسة", "لغة", "بحر", "جبل" } },
        { "Turkish", { "bir", "ve", "bu", "için", "çok", "değil", "ile", "gibi", "daha", "şehir", "güzel",
                         "öğretmen", "çocuk", "ışık", "gün", "yıl", "İstanbul", "köprü", "dağ", "göl", "ağaç",
                         "şimdi", "böyle", "küçük", "büyük", "Türkçe" } },
        { "Polish", { "i", "w", "nie", "na", "się", "że", "z", "jest", "jak", "co", "ale", "już", "może",
                        "miasto", "człowiek", "życie", "dzień", "rzeka", "książka", "szkoła", "język", "ręka",
                        "gęś", "źródło", "łąka", "śnieg", "wieś", "Kraków", "Gdańsk", "mówić" } },
        { "Czech", { "a", "v", "se", "na", "je", "že", "to", "s", "z", "do", "jako", "ale", "být", "který",
                       "město", "řeka", "člověk", "život", "země", "škola", "děti", "kůň", "přítel", "čas",
                       "slunce", "hrad", "ulice", "Praha", "dobrý", "hezký" } },
        { "Hungarian", { "a", "az", "és", "hogy", "nem", "egy", "is", "ez", "meg", "város", "ház", "víz",
                           "kenyér", "gyermek", "iskola", "könyv", "őszi", "tűz", "szőlő", "fűszer", "idő",
                           "élet", "Magyarország", "köszönöm", "szép", "hosszú" } },
        { "Romanian", { "și", "în", "de", "la", "cu", "că", "pe", "nu", "este", "țară", "oraș", "școală",
                          "viață", "mâine", "bărbat", "femeie", "pâine", "apă", "munte", "râu", "București",
                          "frumos", "prieten", "carte" } },
        { "Lithuanian", { "ir", "kad", "į", "su", "ne", "tai", "buvo", "yra", "žmogus", "miestas", "šalis",
                            "ąžuolas", "mokykla", "diena", "vanduo", "ežeras", "žemė", "gėlė", "Lietuva",
                            "kalba", "ūkis", "šuo", "čia" } },
        { "Latvian", { "un", "ir", "ka", "no", "uz", "ar", "par", "bet", "cilvēks", "pilsēta", "ūdens",
                         "zeme", "māja", "skola", "diena", "valoda", "Latvija", "ģimene", "ķēniņš", "šodien",
                         "grāmata", "ļoti", "ņemt" } },
        { "Estonian", { "ja", "on", "ei", "et", "see", "ka", "oli", "kui", "mis", "inimene", "linn", "päev",
                          "öö", "vesi", "maa", "kõik", "üks", "väike", "suur", "Eesti", "keel", "järv",
                          "õhtu", "šokolaad" } },
        { "Japanese", { "日本", "東京", "私", "学校", "先生", "今日", "天気", "山", "川", "電車", "会社",
                          "ありがとう", "こんにちは", "です", "ます", "ました", "から", "まで", "について",
                          "カタカナ", "テレビ", "コーヒー", "新聞", "図書館", "時間", "友達", "食べる", "行く" } },
        { "Chinese", { "中国", "北京", "我们", "你们", "他们", "这个", "那个", "学校", "老师", "今天", "天气",
                         "工作", "问题", "发展", "经济", "社会", "国家", "人民", "历史", "文化", "时间", "朋友",
                         "吃饭", "喜欢", "电脑", "城市", "生活", "的", "了", "是", "在", "和" } },
        { "Taiwanese", { "臺灣", "臺北", "我們", "你們", "他們", "這個", "那個", "學校", "老師", "今天",
                           "天氣", "工作", "問題", "發展", "經濟", "社會", "國家", "歷史", "文化", "時間",
                           "朋友", "吃飯", "喜歡", "電腦", "城市", "生活", "夜市", "颱風", "的", "是", "在" } },
        { "Korean", { "대한민국", "서울", "사람", "학교", "선생님", "오늘", "날씨", "한국어", "공부", "회사",
                        "친구", "시간", "음식", "가족", "도시", "바다", "산", "강", "은", "는", "이", "가", "을",
                        "를", "에서", "입니다", "했습니다", "그리고", "하지만" } },
    };
    return all;
}

// Linear search by exact, case-sensitive name; a name that matches no entry yields English text,
// not an error.
inline Language const& language(std::string_view name)
{
    for (auto const& language : languages()) {
        if (language.name == name)
            return language;
    }
    return ENGLISH;
}

// A deterministic generator (xorshift), so that every run sees the same corpus.
struct Random {
    // Must not start at zero: each step only shifts and xors, so a zero state stays zero and
    // below() would return 0 from then on.
    std::uint64_t state;
    // Advances the state by three xor-shifts and reduces it modulo bound, giving 0 to bound - 1.
    // For example, below(10) is 0 to 9, which is why prose() gets 5 to 14 words a sentence. bound
    // must not be zero.
    std::size_t below(std::size_t bound)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::size_t>(state % bound);
    }
};

// UTF-8 prose of `language` of at least `size` bytes: sentences of 5 to 14 words, lines of
// about 70 bytes.
inline std::string prose(Language const& language, std::size_t size, Random& random)
{
    std::string text;
    // line counts the bytes on the current line, not characters, so a line of Cyrillic or CJK
    // words breaks after fewer letters than a line of English.
    std::size_t line = 0;
    // Whole sentences are added until size is reached, so the result overshoots by up to one
    // sentence plus the final line feed. With size 0 the loop never runs and the result is just
    // "\n".
    while (text.size() < size) {
        std::size_t const words = 5 + random.below(10);
        for (std::size_t i = 0; i < words; ++i) {
            auto const word = language.words[random.below(language.words.size())];
            // The break is decided before a word: once the line has passed 70 bytes, the next word
            // starts a new line in place of the space, so a line keeps its last word whole and may
            // run past 70.
            if (line > 70) {
                text += '\n';
                line = 0;
            } else if (i > 0 || line > 0) {
                text += ' ';
                ++line;
            }
            text += word;
            line += word.size();
        }
        // A sentence ends with a comma one time in four (below(4) == 0) and with a full stop
        // otherwise; the mark is not added to line.
        text += random.below(4) == 0 ? ',' : '.';
    }
    return text + '\n';
}

// The values 0 to 3 go into the seed in document(), so the same seed and size give a different
// stream for each place.
enum class Place { All, Start, Middle, End };

inline std::string_view name_of(Place place)
{
    switch (place) {
    case Place::All:
        return "all";
    case Place::Start:
        return "start";
    case Place::Middle:
        return "middle";
    case Place::End:
        return "end";
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

// A text in `encoding` of about `size` bytes: all of it in `language`, or English with one
// passage in `language` (an eighth of the size, at least 300 bytes of prose) at `place`. Empty
// when the encoding cannot write the language.
inline std::string document(Language const& language, std::string_view encoding, std::size_t size, Place place,
    std::uint64_t seed)
{
    // The seed mixes in size and place so that each combination gets its own text; the + 1 keeps
    // seed 0, size 0 and Place::All from giving the zero state that Random cannot leave.
    Random random { seed * 2654435761u + size + static_cast<std::uint64_t>(place) + 1 };
    std::string text;
    if (place == Place::All) {
        text = prose(language, size, random);
    } else {
        // The passage is an eighth of the size but no less than 300 bytes: at 1 KiB it is 300, at
        // 32 KiB it is 4096.
        std::size_t const passage_size = std::max<std::size_t>(300, size / 8);
        std::string const passage = prose(language, passage_size, random);
        // The English gets what the passage leaves. A passage longer than size gives 0, and
        // prose(ENGLISH, 0) still adds a single line feed.
        std::size_t const english = size > passage.size() ? size - passage.size() : 0;
        if (place == Place::Start) {
            text = passage + prose(ENGLISH, english, random);
        } else {
            // Middle splits the English into halves around the passage; End puts all of it before,
            // so the prose after is only a line feed. For size 1024 and a passage that came to 310
            // bytes, english is 714: 357 before and 357 after.
            std::size_t const before = place == Place::Middle ? english / 2 : english;
            text = prose(ENGLISH, before, random) + passage;
            text += prose(ENGLISH, english - before, random);
        }
    }
    // The UTF-8 source is not run through encode_text: the UTF-8 text itself gets one 0xFF byte,
    // so that it is no longer valid UTF-8 and reaches the detector.
    if (encoding == "UTF-8") {
        // UTF-8 with one byte no UTF-8 text has, after the passage: not valid UTF-8, but
        // the detector may still name it.
        std::size_t const end = place == Place::All || place == Place::End ? text.size() : text.size() / 2;
        // rfind finds the last line feed at or before end - 1, and 0xFF goes just before it. For
        // All and End that is the text's final line feed; for Start and Middle it is the last one
        // in the first half.
        return text.insert(text.rfind('\n', end - 1), "\xFF");
    }
    // encode_text writes the whole text as UTF-8 when the encoding lacks one of its characters. A
    // UTF-8 answer here therefore means the encoding cannot write the language, and the document
    // is empty, as it is when encode_text fails.
    auto const encoded = encode_text(text, encoding);
    if (!encoded || encoded->encoding == "UTF-8")
        return {};
    return encoded->bytes;
}

// The encodings each language is written in here: every single-byte and double-byte encoding
// the detector can name, and UTF-8 with a stray byte (ISO-2022-JP is left out: its bytes are
// ASCII, so such text is valid UTF-8 and never reaches the detector).
struct Source {
    // Must equal a Language name, since the lookup goes through language(), which gives English
    // for anything else.
    std::string_view language;
    // A name as given to encode_text; "UTF-8" is handled in document() without encoding.
    std::string_view encoding;
};

inline std::vector<Source> const& sources()
{
    // Built once, like languages(). A language appears once per encoding it is written in, and the
    // last entry gives French in UTF-8 with a stray byte.
    static std::vector<Source> const all {
        { "French", "windows-1252" }, { "French", "ISO-8859-15" }, { "German", "windows-1252" },
        { "Spanish", "windows-1252" }, { "Portuguese", "ISO-8859-15" }, { "Swedish", "windows-1252" },
        { "Russian", "windows-1251" }, { "Russian", "KOI8-R" }, { "Russian", "ISO-8859-5" },
        { "Russian", "IBM866" }, { "Russian", "x-mac-cyrillic" }, { "Bulgarian", "windows-1251" },
        { "Greek", "ISO-8859-7" }, { "Greek", "windows-1253" }, { "Hebrew", "windows-1255" },
        { "Hebrew visual", "ISO-8859-8" }, { "Thai", "windows-874" }, { "Arabic", "windows-1256" },
        { "Arabic", "ISO-8859-6" }, { "Turkish", "windows-1254" }, { "Turkish", "ISO-8859-3" },
        { "Polish", "ISO-8859-2" }, { "Polish", "windows-1250" }, { "Polish", "ISO-8859-13" },
        { "Czech", "windows-1250" }, { "Czech", "ISO-8859-2" }, { "Hungarian", "ISO-8859-2" },
        { "Romanian", "ISO-8859-16" }, { "Lithuanian", "ISO-8859-13" }, { "Lithuanian", "windows-1257" },
        { "Lithuanian", "ISO-8859-4" }, { "Latvian", "ISO-8859-10" }, { "Estonian", "ISO-8859-15" },
        { "Estonian", "windows-1257" }, { "Japanese", "Shift_JIS" }, { "Japanese", "EUC-JP" },
        { "Chinese", "GBK" }, { "Chinese", "gb18030" }, { "Taiwanese", "Big5" }, { "Korean", "EUC-KR" }, { "French", "UTF-8" },
    };
    return all;
}

}
