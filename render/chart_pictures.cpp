// SPDX-License-Identifier: MIT
#include "render/chart_pictures.hpp"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <optional>
#include <tuple>
#include <utility>

namespace nimbrel {

namespace {

// Copies the pixels of `from` into `to`, reusing `to`'s memory when it has the same size and
// format. A fresh picture of the chart is a few megabytes whose every page the system has to map
// on first touch, which costs more than drawing a frame; so the pictures are allocated once per
// size and then overwritten.
void CopyPixels(const QImage& from, QImage& to) {
  if (to.size() == from.size() && to.format() == from.format() &&
      to.devicePixelRatio() == from.devicePixelRatio() &&
      to.bytesPerLine() == from.bytesPerLine()) {
    std::memcpy(to.bits(), from.constBits(), static_cast<std::size_t>(from.sizeInBytes()));
  } else {
    to = from.copy();
  }
}

bool SameMarkers(const std::vector<ChartMarker>& a, const std::vector<ChartMarker>& b) {
  return std::equal(
      a.begin(), a.end(), b.begin(), b.end(), [](const ChartMarker& x, const ChartMarker& y) {
        return x.number == y.number && x.label == y.label && x.at == y.at &&
               x.outside == y.outside && x.direction == y.direction && x.hidden == y.hidden;
      });
}

// The order in which the states' layer keeps the links it has drawn: by the states they join and
// their kind (their texts are not drawn with the lines).
bool LinkOrder(const ChartLink& a, const ChartLink& b) {
  return std::tie(a.from, a.to, a.kind) < std::tie(b.from, b.to, b.kind);
}

// The links of `all` (sorted by LinkOrder) that `drawn` (sorted too) does not hold; nothing
// when `drawn` holds one that `all` lacks.
std::optional<std::vector<ChartLink>> LinksToAdd(const std::vector<ChartLink>& drawn,
                                                 const std::vector<ChartLink>& all) {
  std::vector<ChartLink> added;
  auto d = drawn.begin();
  for (const ChartLink& link : all) {
    if (d != drawn.end() && !LinkOrder(*d, link) && !LinkOrder(link, *d)) {
      ++d;
    } else if (d != drawn.end() && LinkOrder(*d, link)) {
      return std::nullopt;  // drawn before, gone now
    } else {
      added.push_back(link);
    }
  }
  if (d != drawn.end()) return std::nullopt;
  return added;
}

// The lines DrawLinks draws for `links` (sorted by LinkOrder) between `markers`, in its order:
// what the states' layer shows over its background. States are found by their index, so a
// rename or a removal above a line leaves its segment as it was.
std::vector<LinkSegment> Segments(const std::vector<ChartMarker>& markers,
                                  const std::vector<ChartLink>& links) {
  std::vector<LinkSegment> segments;
  segments.reserve(links.size());
  for (const ChartLink& link : links) {
    if (link.from >= markers.size() || link.to >= markers.size()) continue;
    segments.push_back({markers[link.from].at, markers[link.to].at, link.kind});
  }
  return segments;
}

}  // namespace

void ChartPictures::Update(const ChartScene& scene, const std::function<ChartContent()>& content) {
  const SceneKey key{scene.size, scene.ratio, scene.area, scene.mapping.View(), scene.pressurePa};
  const bool sceneChanged = !scene_ || !(layoutKey_ == key) || !layoutValid_;
  scene_ = scene;
  if (!contentTaken_) {
    ChartContent taken = content();
    states_ = std::move(taken.states);
    allLinks_ = std::move(taken.links);
    contentTaken_ = true;
  } else if (!sceneChanged) {
    return;  // neither the content nor the scene changed: the layout stands
  }
  std::vector<ChartMarker> markers = PlaceMarkers(scene.mapping, states_);
  ValueBox values = PlaceValueBox(markers, states_, scene.area);
  if (!sceneChanged && SameMarkers(markers_, markers) && links_ == allLinks_ &&
      values_.lines == values.lines && values_.box == values.box) {
    return;
  }
  layoutValid_ = false;
  pictureDrawn_ = false;
  // No label goes under the newest state's value box.
  std::vector<PlaneRect> keepClear;
  if (!values.lines.empty()) keepClear.push_back(FromQt(values.box));
  const double scale = values.scale;
  layout_ = LayoutChartLabels(
      scene.mapping, *scene.lines, scene.pressurePa, markers, FromQt(scene.area),
      [scale](const std::string& text, ChartLabelKind kind) {
        return MeasureChartLabel(text, kind, scale);
      },
      keepClear, allLinks_, kept_);
  KeepLabelPlaces(layout_, kept_);
  // The texts prepared for drawing, kept from one layout to the next: after a change of the
  // list nearly all of them are the ones drawn before.
  std::unordered_map<std::string, QStaticText> prepared;
  texts_.clear();
  texts_.reserve(layout_.labels.size());
  for (const ChartLabel& label : layout_.labels) {
    std::string textKey = LabelKey(label.kind, scale, label.text);
    QStaticText text;
    if (const auto found = prepared_.find(textKey); found != prepared_.end()) {
      text = found->second;
    } else {
      text = PreparedLabel(label.text, label.kind, scale);
    }
    texts_.push_back(text);
    prepared.emplace(std::move(textKey), std::move(text));
  }
  prepared_ = std::move(prepared);
  markers_ = std::move(markers);
  links_ = allLinks_;
  values_ = std::move(values);
  layoutKey_ = key;
  layoutValid_ = true;
}

const QImage& ChartPictures::Background() {
  const ChartScene& scene = *scene_;
  const SceneKey key{scene.size, scene.ratio, scene.area, scene.mapping.View(), scene.pressurePa};
  if (background_.isNull() || !(backgroundKey_ == key)) {
    const QSize pixels = (QSizeF(scene.size) * scene.ratio).toSize();
    if (background_.size() != pixels || background_.devicePixelRatio() != scene.ratio) {
      background_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
      background_.setDevicePixelRatio(scene.ratio);
    }
    background_.fill(kChartPaper);
    QPainter painter(&background_);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawBackground(painter, scene.mapping, *scene.lines);
    backgroundKey_ = key;
    ++backgroundVersion_;
  }
  return background_;
}

const QImage& ChartPictures::StatesLayer() {
  const QImage& background = Background();
  const std::vector<ChartMarker>& markers = markers_;
  std::vector<ChartLink> links;
  links.reserve(links_.size());
  for (const ChartLink& link : links_) {
    if (link.kind != ChartLinkKind::Chosen) links.push_back({link.from, link.to, link.kind, {}});
  }
  std::sort(links.begin(), links.end(), LinkOrder);
  std::vector<LinkSegment> segments = Segments(markers, links);
  if (layerBackgroundVersion_ == backgroundVersion_ && !layer_.isNull() &&
      layerSegments_ == segments) {
    // A rename, or a change that moved no line (a state without lines taken out or put back):
    // the pixels are the same, only what the indices refer to is brought up to date.
    layerMarkers_ = markers;
    layerLinks_ = std::move(links);
    return layer_;
  }
  // The layer as it was before the last addition is kept beside it, so that taking that
  // addition back (Ctrl+Z after a compute, Delete on the newest state), and bringing it again,
  // swaps the two instead of drawing every line again.
  if (beforeBackgroundVersion_ == backgroundVersion_ && !before_.isNull() &&
      beforeSegments_ == segments) {
    std::swap(layer_, before_);
    std::swap(layerMarkers_, beforeMarkers_);
    std::swap(layerLinks_, beforeLinks_);
    std::swap(layerSegments_, beforeSegments_);
    std::swap(layerBackgroundVersion_, beforeBackgroundVersion_);
    layerMarkers_ = markers;
    layerLinks_ = std::move(links);
    ++layerVersion_;
    return layer_;
  }
  // A list that only grew (a compute, a mix, a point on an ε line: the common change) adds its
  // new lines to the layer as it is; any other change draws it again from the background.
  std::optional<std::vector<ChartLink>> added;
  if (layerBackgroundVersion_ == backgroundVersion_ && !layer_.isNull() &&
      layerMarkers_.size() <= markers.size() &&
      SameMarkers(layerMarkers_,
                  std::vector<ChartMarker>(
                      markers.begin(),
                      markers.begin() + static_cast<std::ptrdiff_t>(layerMarkers_.size())))) {
    added = LinksToAdd(layerLinks_, links);
  }
  if (added) {
    CopyPixels(layer_, before_);
    beforeMarkers_ = layerMarkers_;
    beforeLinks_ = layerLinks_;
    beforeSegments_ = layerSegments_;
    beforeBackgroundVersion_ = layerBackgroundVersion_;
  } else {
    beforeBackgroundVersion_ = 0;  // no layer from before: nothing to swap back to
    CopyPixels(background, layer_);
    added = links;
  }
  ++layerVersion_;
  {
    QPainter painter(&layer_);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawLinks(painter, markers, *added);
  }
  layerBackgroundVersion_ = backgroundVersion_;
  layerMarkers_ = markers;
  layerLinks_ = std::move(links);
  layerSegments_ = std::move(segments);
  return layer_;
}

const QImage& ChartPictures::Picture() {
  const QImage& layer = StatesLayer();
  if (!pictureDrawn_ || picture_.isNull() || pictureLayerVersion_ != layerVersion_) {
    CopyPixels(layer, picture_);
    pictureLayerVersion_ = layerVersion_;
    pictureDrawn_ = true;
    QPainter painter(&picture_);
    // The two states chosen in the list: their line broad and bright, under the discs and labels.
    std::vector<ChartLink> chosen;
    for (const ChartLink& link : links_) {
      if (link.kind == ChartLinkKind::Chosen) chosen.push_back(link);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    DrawLinks(painter, markers_, chosen);
    DrawMarkersAndLabels(painter, markers_, *scene_->lines, Labels(), picture_.devicePixelRatio());
  }
  return picture_;
}

void ChartPictures::DrawScalable(QPainter& painter) const {
  painter.fillRect(scene_->area, kChartPaper);
  DrawBackground(painter, scene_->mapping, *scene_->lines);
  DrawLinks(painter, markers_, links_);
  DrawMarkersAndLabels(painter, markers_, *scene_->lines, Labels(), 1);
}

}  // namespace nimbrel
