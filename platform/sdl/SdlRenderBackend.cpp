// The render backend's public face: making it, ending it, and what it tells about itself.
// The jobs behind it have files of their own (see RenderImpl.h).
#include "platform/sdl/RenderImpl.h"

namespace selva::platform {

using namespace sdl;

SdlRenderBackend::Impl::~Impl() {
    rasteriser.stop();
    rastered.clear();
    // Textures and fonts before the renderer and the font library they belong to.
    pictureCache.clear();
    textCache.clear();
    fonts.clear();
    renderer.reset();
    window.reset();
    target.reset();
    if (ttfStarted) TTF_Quit();
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlRenderBackend::Impl::reportOnce(const std::string& key, const std::string& line) {
    if (reported.insert(key).second) report(options.log, line);
}

// ---- public face ----

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::create(const SdlRenderOptions& options,
                                                           std::string& error) {
    auto impl = std::make_unique<Impl>(options);
    if (!impl->open(error)) return nullptr;
    return std::unique_ptr<SdlRenderBackend>(new SdlRenderBackend(std::move(impl)));
}

SdlRenderBackend::SdlRenderBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlRenderBackend::~SdlRenderBackend() = default;

void SdlRenderBackend::setPictureSource(PictureSource source) {
    impl_->rasteriser.cancel();
    impl_->rastered.clear();
    impl_->onTheirWay.clear();
    impl_->laterTints.clear();
    impl_->pictures = std::move(source);
    impl_->svgTexts.clear();
    impl_->naturalSizes.clear();
    impl_->pictureCache.clear();
}

int SdlRenderBackend::screenWidth() const {
    return impl_->drawableSize().x;
}
int SdlRenderBackend::screenHeight() const {
    return impl_->drawableSize().y;
}
bool SdlRenderBackend::headless() const {
    return !impl_->window;
}

const RendererChoice& SdlRenderBackend::rendererChoice() const {
    return impl_->choice;
}

SdlRenderStats SdlRenderBackend::stats() const {
    SdlRenderStats s = impl_->stats;
    s.cachedPictures = impl_->pictureCache.size();
    s.cachedTexts = impl_->textCache.size();
    s.cachedBytes = impl_->pictureCache.bytes() + impl_->textCache.bytes();
    return s;
}

}  // namespace selva::platform
