#include "FilmJson.h"

#include <nlohmann/json.hpp>

namespace pelorin {
namespace {

using Json = nlohmann::ordered_json;

std::string utf8(const QString& s) {
    return s.toStdString();
}

Json encodeFilm(const Film& f) {
    Json object = Json::object();
    object["id"] = utf8(f.id);
    object["title"] = utf8(f.title);
    object["date"] = utf8(f.date);
    object["kind"] = utf8(f.kind);
    object["selected"] = f.selected;
    object["status"] = utf8(f.status);
    return object;
}

std::optional<QString> text(const Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get_ref<const std::string&>());
}

std::optional<Film> decodeFilm(const Json& object) {
    if (!object.is_object())
        return std::nullopt;
    const auto selected = object.find("selected");
    if (selected == object.end() || !selected->is_boolean())
        return std::nullopt;
    const auto id = text(object, "id");
    const auto title = text(object, "title");
    const auto date = text(object, "date");
    const auto kind = text(object, "kind");
    const auto status = text(object, "status");
    if (!id || !title || !date || !kind || !status)
        return std::nullopt;
    return Film(*id, *title, *date, *kind, selected->get<bool>(), *status);
}

} // namespace

QByteArray encodeFilms(const FilmList& films) {
    Json array = Json::array();
    for (const Film& f : films)
        array.push_back(encodeFilm(f));
    const std::string out = array.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(out.data(), qsizetype(out.size()));
}

std::optional<FilmList> decodeFilms(const QByteArray& json) {
    const Json parsed =
        Json::parse(json.constBegin(), json.constEnd(), nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_array())
        return std::nullopt;
    FilmList films;
    films.reserve(qsizetype(parsed.size()));
    for (const Json& element : parsed) {
        auto film = decodeFilm(element);
        if (!film)
            return std::nullopt;
        films.append(std::move(*film));
    }
    return films;
}

} // namespace pelorin
