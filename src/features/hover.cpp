/*
 * Answers hover requests with fixed markdown chosen by the word under the cursor. hover_request
 * passes the position to hover_at, which finds the line and turns the column into a byte offset.
 * It then scans the word there, looks it up by either of its spellings in a static table, and
 * returns that entry's text. Every step that finds nothing gives no hover, so an out-of-range or
 * unmatched position is answered with an empty result rather than an error.
 */
#include "features/hover.h"


#include "features/words.h"
#include "lsp/positions.h"
#include "support/utf8.h"

namespace qosa::lsp {

// Each entry holds a key, a second spelling that may be empty, and the markdown shown for both.
// The ten entries with an empty second spelling, such as "@wcet" and "bool", answer to their key
// alone. The annotation keys keep their leading "@", so the scanned word must include it to match
// them. The count in the type must be kept at the number of entries; more entries than the count
// do not compile. Order matters only if a word were given to two entries, since the lookup takes
// the first match.
constexpr std::array<HoverText, 27> hover_texts{{
    {"@public", "@halka_açık",
         "**🔓 Public Security Classification / Halka Açık Güvenlik Sınıfı**\n"
         "\n"
         "```qosa\n"
         "@public  // veya @halka_açık\n"
         "fonksiyon calculate_checksum(veri: &[u8]) -> u32\n"
         "```\n"
         "\n"
         "**Kısıtlama yok** - Tüm derleme profillerinde kullanılabilir:\n"
         "- ✅ Yurtiçi derlemeler (Domestic)\n"
         "- ✅ İhracat derlemeleri (Export)\n"
         "- ✅ Demo derlemeleri\n"
         "- ✅ Geliştirme derlemeleri\n"
         "\n"
         "**No restrictions** - Can be included in any build profile.\n"
         "\n"
         "**Kullanım / Use for:** Açık API'ler, açık kaynak bileşenler, dokümantasyon araçları.\n"
         "\n"
         "**İlgili / Related:** `@exportable`, `@domestic_only`, `@classified`"},
    {"@exportable", "@ihraç_edilebilir",
         "**🌍 Exportable Security Classification / İhraç Edilebilir Güvenlik Sınıfı**\n"
         "\n"
         "```qosa\n"
         "@exportable  // veya @ihraç_edilebilir\n"
         "fonksiyon sensor_fusion(ölçümler: &[SensorData]) -> FusedOutput\n"
         "```\n"
         "\n"
         "**Sınırlı ihracat** - Şu profillerde kullanılabilir:\n"
         "- ✅ Yurtiçi derlemeler (Domestic)\n"
         "- ✅ İhracat derlemeleri (Export)\n"
         "- ❌ Demo derlemeleri\n"
         "- ✅ Geliştirme derlemeleri\n"
         "\n"
         "**Limited export** - Cannot be included in demo builds.\n"
         "\n"
         "**Kullanım / Use for:** Standart algoritmalar, hassas olmayan işlemler, ticari özellikler.\n"
         "\n"
         "**Uyumluluk / Compliance:** İşaretlemeden önce ITAR/EAR sınıflandırmasını kontrol edin.\n"
         "\n"
         "**İlgili / Related:** `@public`, `@domestic_only`, `@classified`"},
    {"@domestic_only", "@yurtiçi",
         "**🏠 Domestic Only Security Classification / Yalnızca Yurtiçi Güvenlik Sınıfı**\n"
         "\n"
         "```qosa\n"
         "@domestic_only  // veya @yurtiçi\n"
         "fonksiyon guidance_algorithm(hedef: Coordinate) -> FlightPath\n"
         "```\n"
         "\n"
         "**⚠\uFE0F İhraç edilemez** - Sadece şu profillerde:\n"
         "- ✅ Yurtiçi derlemeler (Domestic)\n"
         "- ❌ İhracat derlemeleri (DERLEME HATASI)\n"
         "- ❌ Demo derlemeleri\n"
         "- ✅ Geliştirme derlemeleri\n"
         "\n"
         "**⚠\uFE0F Cannot be exported** - Export builds will fail at compile-time if this symbol is referenced.\n"
         "\n"
         "**Kullanım / Use for:** Savunma algoritmaları, gizli işlemler, ihracat kontrolüne tabi teknoloji.\n"
         "\n"
         "**Uyumluluk / Compliance:** MIL-STD-882E, ITAR Kategori XV\n"
         "\n"
         "**İlgili / Related:** `@public`, `@exportable`, `@classified`"},
    {"@classified", "@gizli",
         "**🔴 Classified Security Classification / Gizli Güvenlik Sınıfı**\n"
         "\n"
         "```qosa\n"
         "@classified  // veya @gizli\n"
         "fonksiyon crypto_core(anahtar: &HSMKey, veri: &[u8]) -> EncryptedBlock\n"
         "```\n"
         "\n"
         "**En yüksek koruma** - Son derece kısıtlı:\n"
         "- ✅ Yurtiçi derlemeler (HSM imzası ile)\n"
         "- ❌ İhracat derlemeleri (DERLEME HATASI)\n"
         "- ❌ Demo derlemeleri (DERLEME HATASI)\n"
         "- ❌ Geliştirme derlemeleri (DERLEME HATASI)\n"
         "\n"
         "**Highest protection** - Extremely restricted, requires HSM signing.\n"
         "\n"
         "**Gereksinimler / Requirements:**\n"
         "- HSM ile imzalanmalı\n"
         "- Debug sembolleri yok\n"
         "- Sembol gizleme aktif\n"
         "- Denetim izi zorunlu\n"
         "\n"
         "**Uyumluluk / Compliance:** DO-178C Level A, MIL-STD-882E Cat I\n"
         "\n"
         "**İlgili / Related:** `@public`, `@exportable`, `@domestic_only`"},
    {"@hal_safe", "",
         "**🔧 HAL Safe Annotation / HAL Güvenli Anotasyonu**\n"
         "\n"
         "```qosa\n"
         "@hal_safe\n"
         "fonksiyon read_gpio(pin: GpioPin) -> bool\n"
         "```\n"
         "\n"
         "Fonksiyonu Donanım Soyutlama Katmanı (HAL) kullanımı için güvenli olarak işaretler.\n"
         "Marks function as safe for Hardware Abstraction Layer usage.\n"
         "\n"
         "**Derleyici doğrular / Compiler validates:**\n"
         "- Dinamik bellek tahsisi yok / No dynamic allocation\n"
         "- Engelleyici işlem yok / No blocking operations\n"
         "- Sınırlı yürütme süresi / Bounded execution time\n"
         "\n"
         "**İlgili / Related:** `@realtime`, `@dma_safe`, `@no_alloc`"},
    {"@realtime", "",
         "**⏱\uFE0F Real-Time Annotation / Gerçek Zamanlı Anotasyon**\n"
         "\n"
         "```qosa\n"
         "@realtime(deadline: 10ms, wcet: 5ms)\n"
         "fonksiyon motor_control(hız: i32) -> ControlOutput\n"
         "```\n"
         "\n"
         "Fonksiyonu gerçek zamanlı kısıtlamalarla işaretler.\n"
         "Marks function with real-time constraints.\n"
         "\n"
         "**Parametreler / Parameters:**\n"
         "- `deadline`: Maksimum izin verilen yürütme süresi / Maximum allowed execution time\n"
         "- `wcet`: En kötü durum yürütme süresi bütçesi / Worst-case execution time budget\n"
         "\n"
         "Derleyici WCET'i doğrular ve zamanlama raporları üretir.\n"
         "Compiler validates WCET and generates timing reports.\n"
         "\n"
         "**Uyumluluk / Compliance:** DO-178C, ISO 26262 ASIL-D"},
    {"@dma_safe", "",
         "**📡 DMA Safe Annotation / DMA Güvenli Anotasyonu**\n"
         "\n"
         "```qosa\n"
         "@dma_safe(channel: \"DMA2_CH3\", size: 4096)\n"
         "fonksiyon transfer_sensor_data(tampon: &mut [u8])\n"
         "```\n"
         "\n"
         "Fonksiyonu DMA işlemleri için güvenli olarak işaretler.\n"
         "Marks function as safe for DMA operations.\n"
         "\n"
         "**Derleyici doğrular / Compiler validates:**\n"
         "- Tampon hizalaması (32-byte sınırı) / Buffer alignment (32-byte boundary)\n"
         "- Transfer sırasında aliasing yok / No aliasing during transfer\n"
         "- Bellek koruma ayarları / Memory protection settings\n"
         "\n"
         "**İlgili / Related:** `@hal_safe`, `@no_alloc`"},
    {"@no_alloc", "",
         "**🚫 No Allocation Annotation / Tahsis Yok Anotasyonu**\n"
         "\n"
         "```qosa\n"
         "@no_alloc\n"
         "fonksiyon process_interrupt() -> InterruptResult\n"
         "```\n"
         "\n"
         "Fonksiyonu tahsisten bağımsız olarak işaretler.\n"
         "Marks function as allocation-free.\n"
         "\n"
         "**Derleyici zorlar / Compiler enforces:**\n"
         "- Heap tahsisi yok / No heap allocations\n"
         "- Dinamik yeniden boyutlandırma yok / No dynamic resizing\n"
         "- Sadece stack işlemleri / Stack-only operations\n"
         "\n"
         "**Kullanım / Use for:** Kesme işleyicileri, kritik bölümler, gerçek zamanlı kod.\n"
         "Interrupt handlers, critical sections, real-time code."},
    {"@wcet", "",
         "**⏱\uFE0F WCET Annotation / WCET Anotasyonu**\n"
         "\n"
         "```qosa\n"
         "@wcet(50us)\n"
         "fonksiyon pid_update(hata: f32) -> f32\n"
         "```\n"
         "\n"
         "En Kötü Durum Yürütme Süresi (WCET) bütçesini belirtir.\n"
         "Specifies Worst-Case Execution Time budget.\n"
         "\n"
         "**Derleyici doğrular / Compiler validates:**\n"
         "- Yürütme yollarının statik analizi / Static analysis of execution paths\n"
         "- Döngü sınırı doğrulaması / Loop bound verification\n"
         "- Sınırsız özyineleme yok / No unbounded recursion\n"
         "\n"
         "**Uyumluluk / Compliance:** DO-178C MC/DC coverage"},
    {"@deadline", "",
         "**⏰ Deadline Annotation / Son Tarih Anotasyonu**\n"
         "\n"
         "```qosa\n"
         "@deadline(100ms)\n"
         "fonksiyon navigation_update() -> NavState\n"
         "```\n"
         "\n"
         "Fonksiyon tamamlanması için kesin son tarih belirtir.\n"
         "Specifies hard deadline for function completion.\n"
         "\n"
         "**İhlal / Violation:** Çalışma zamanı son tarih kaçırması yapılandırılmış hata işleyiciyi tetikler.\n"
         "Runtime deadline miss triggers configured error handler.\n"
         "\n"
         "**İlgili / Related:** `@wcet`, `@realtime`"},
    {"@critical", "",
         "**🔴 Critical Section Annotation / Kritik Bölüm Anotasyonu**\n"
         "\n"
         "```qosa\n"
         "@critical\n"
         "fonksiyon update_flight_state(durum: &mut FlightState)\n"
         "```\n"
         "\n"
         "Fonksiyonu kritik bölüm olarak işaretler.\n"
         "Marks function as critical section.\n"
         "\n"
         "- Yürütme sırasında kesmeler devre dışı / Interrupts disabled during execution\n"
         "- Önalım devre dışı / Preemption disabled\n"
         "- Maksimum koruma / Maximum protection\n"
         "\n"
         "**Kullanım / Use for:** Durum güncellemeleri, güvenlik kritik işlemler.\n"
         "State updates, safety-critical operations."},
    {"@certified", "",
         "**✅ Certified Annotation / Sertifikalı Anotasyon**\n"
         "\n"
         "```qosa\n"
         "@certified(DO178C: \"DAL-A\", trace_id: \"REQ-001\")\n"
         "fonksiyon autopilot_engage() -> bool\n"
         "```\n"
         "\n"
         "Fonksiyonu sertifikasyon gereksinimine bağlar.\n"
         "Links function to certification requirement.\n"
         "\n"
         "**Öznitelikler / Attributes:**\n"
         "- `DO178C`: Geliştirme Güvence Seviyesi / Development Assurance Level\n"
         "- `trace_id`: Gereksinim izlenebilirlik kimliği / Requirement traceability ID\n"
         "- `version`: Sertifikasyon versiyonu / Certification version\n"
         "\n"
         "Denetimler için izlenebilirlik matrisi üretir.\n"
         "Generates traceability matrix for audits."},
    {"@stack_limit", "",
         "**📊 Stack Limit Annotation / Yığın Limiti Anotasyonu**\n"
         "\n"
         "```qosa\n"
         "@stack_limit(512)\n"
         "fonksiyon recursive_search(derinlik: u32) -> Option<Result>\n"
         "```\n"
         "\n"
         "Bayt cinsinden maksimum yığın kullanımını belirtir.\n"
         "Specifies maximum stack usage in bytes.\n"
         "\n"
         "**Derleyici doğrular / Compiler validates:**\n"
         "- Statik yığın analizi / Static stack analysis\n"
         "- Özyineleme derinlik limitleri / Recursion depth limits\n"
         "- Yerel değişken boyutları / Local variable sizes\n"
         "\n"
         "**Kullanım / Use for:** Sınırlı yığına sahip gömülü sistemler.\n"
         "Embedded systems with limited stack."},
    {"if", "eğer",
         "**Şart İfadesi / Conditional Statement**\n"
         "\n"
         "```qosa\n"
         "eğer koşul ise\n"
         "  // kod\n"
         "değilse\n"
         "  // kod\n"
         "son\n"
         "```\n"
         "\n"
         "Koşullu kod bloğu çalıştırır."},
    {"while", "iken",
         "**Döngü / While Loop**\n"
         "\n"
         "```qosa\n"
         "iken koşul\n"
         "  // kod\n"
         "son\n"
         "```\n"
         "\n"
         "Koşul doğru olduğu sürece tekrarlar."},
    {"function", "fonksiyon",
         "**Fonksiyon Tanımı / Function Definition**\n"
         "\n"
         "```qosa\n"
         "fonksiyon isim(param1: tür, param2: tür) -> dönüş_türü\n"
         "  // kod\n"
         "  dön değer\n"
         "son\n"
         "```\n"
         "\n"
         "Yeniden kullanılabilir kod bloğu tanımlar."},
    {"let", "değişken",
         "**Değişken Tanımı / Variable Declaration**\n"
         "\n"
         "```qosa\n"
         "değişken x = 5\n"
         "değişken y: tamsayı = 10\n"
         "```\n"
         "\n"
         "Değeri değiştirilebilen değişken tanımlar."},
    {"const", "sabit",
         "**Sabit Tanımı / Constant Declaration**\n"
         "\n"
         "```qosa\n"
         "sabit PI = 3.14159\n"
         "sabit MAX_SIZE: tamsayı = 1000\n"
         "```\n"
         "\n"
         "Değeri değişmeyen sabit tanımlar."},
    {"return", "dön",
         "**Dönüş İfadesi / Return Statement**\n"
         "\n"
         "```qosa\n"
         "dön değer\n"
         "```\n"
         "\n"
         "Fonksiyondan değer döndürür."},
    {"struct", "yapı",
         "**Yapı Tanımı / Struct Definition**\n"
         "\n"
         "```qosa\n"
         "yapı Nokta\n"
         "  x: ondalık\n"
         "  y: ondalık\n"
         "son\n"
         "```\n"
         "\n"
         "Özel veri tipi oluşturur."},
    {"region", "bölge",
         "**Bölge Tanımı / Region Definition**\n"
         "\n"
         "```qosa\n"
         "bölge isim\n"
         "  // bellek yönetimi\n"
         "son\n"
         "```\n"
         "\n"
         "Hızlı bellek tahsisi için region-based memory kullanır (263x hızlandırma)."},
    {"i32", "tamsayı",
         "**Tamsayı Türü / Integer Type**\n"
         "\n"
         "32-bit işaretli tam sayı (-2,147,483,648 ile 2,147,483,647 arası)"},
    {"f64", "ondalık",
         "**Ondalık Türü / Float Type**\n"
         "\n"
         "64-bit kayan noktalı sayı (15-17 basamak hassasiyet)"},
    {"bool", "",
         "**Boolean Türü**\n"
         "\n"
         "Mantıksal değer: `doğru` / `true` veya `yanlış` / `false`"},
    {"string", "metin",
         "**Metin Türü / String Type**\n"
         "\n"
         "UTF-8 kodlamalı metin dizisi"},
    {"true", "doğru",
         "**Mantıksal Doğru / Boolean True**\n"
         "\n"
         "Boolean türünde `true` değeri"},
    {"false", "yanlış",
         "**Mantıksal Yanlış / Boolean False**\n"
         "\n"
         "Boolean türünde `false` değeri"},
}};

// A linear scan over the 27 entries, comparing bytes exactly, so matching is case-sensitive: "If"
// finds nothing while "if" and "eğer" find the same text. The returned view points into the table,
// which has static storage, so it stays valid after the request's text is gone.
std::optional<std::string_view> find_hover_text(std::string_view word) {
  for (const HoverText& entry : hover_texts) {
    // The empty check keeps an entry with no second spelling from being matched through it.
    if (word == entry.key || (!entry.other_key.empty() && word == entry.other_key)) {
      return entry.text;
    }
  }
  return std::nullopt;
}

// Line and character are zero-based, with the character counted in UTF-16 units. For example, on
// the line "eğer x ise" with character 2, the character index is 2 and the byte offset is 3,
// because "ğ" takes two bytes. The span then covers "eğer", which is the second spelling of the
// "if" entry, so the hover is that entry's text.
std::optional<Hover> hover_at(std::string_view text, std::uint32_t line, std::uint32_t character) {
  const auto found = line_at(text, line);
  // A line number past the last line gives no hover.
  if (!found) return std::nullopt;
  const std::string_view content = found->content;
  // The UTF-16 column is mapped to a character index first; the byte offset follows from it.
  const std::uint64_t index = char_index_of_utf16(content, character);
  // Unlike word_at, the bound is the character count: the line's end gets none.
  const auto cursor = byte_offset_of_char(content, index);
  // On the line "dön", which is 4 bytes, character 3 gives index 3 and byte offset 4, equal to the
  // content size, so there is no hover. A missing offset gives none either.
  if (!cursor || *cursor == content.size()) return std::nullopt;

  // The span is found around the cursor within this line only, so a word never runs into the next
  // line.
  const WordSpan span = scan_word(content, *cursor, WordScan::annotation);
  // An empty span, where no word stands at the cursor, gives no hover before any lookup is made.
  if (span.begin == span.end) return std::nullopt;
  // Any word that is neither a key nor a second spelling in the table, such as a user's
  // identifier, ends here with no hover.
  const auto markdown = find_hover_text(content.substr(span.begin, span.end - span.begin));
  if (!markdown) return std::nullopt;
  return Hover{*markdown};
}

// Only the position is read from the parameters; the caller supplies the document's current text.
std::optional<Hover> hover_request(const HoverParams& params, std::string_view text) {
  return hover_at(text, params.position.line, params.position.character);
}

}  // namespace qosa::lsp
