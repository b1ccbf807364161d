#pragma once
// A RenderBackend for tests and headless runs without SDL: keeps the frames it is given,
// hands out input that was injected, and notes the screenshots asked of it.

#include <string>
#include <utility>
#include <vector>

#include "platform/Backend.h"

namespace selva::platform {

class HeadlessBackend final : public RenderBackend {
public:
    explicit HeadlessBackend(int width = 1280, int height = 720) : width_(width), height_(height) {}

    void setPictureSource(PictureSource source) override { pictures_ = std::move(source); }
    void present(const Frame& frame) override {
        last_ = frame;
        ++presented_;
    }
    // Notes the pictures it was asked to prepare; it has no raster cache to fill.
    void preparePictures(const std::vector<DrawPicture>& pictures) override {
        prepared_.insert(prepared_.end(), pictures.begin(), pictures.end());
    }
    // Queues them, and notes one more as prepared at each preparePending(): the pictures,
    // then the texts.
    void preparePicturesLater(const std::vector<DrawPicture>& pictures) override {
        later_.insert(later_.end(), pictures.begin(), pictures.end());
    }
    void prepareTextsLater(const std::vector<DrawText>& texts) override {
        laterTexts_.insert(laterTexts_.end(), texts.begin(), texts.end());
    }
    bool preparePending() override {
        if (!later_.empty()) {
            prepared_.push_back(later_.front()), later_.erase(later_.begin());
        } else if (!laterTexts_.empty()) {
            preparedTexts_.push_back(laterTexts_.front()), laterTexts_.erase(laterTexts_.begin());
        }
        return !later_.empty() || !laterTexts_.empty();
    }
    // Records the request; only a drawing backend can write the PNG.
    bool saveScreenshot(const std::string& path) override {
        screenshots_.push_back(path);
        return presented_ > 0;
    }
    std::vector<InputEvent> pollEvents() override { return std::exchange(events_, {}); }
    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }

    void inject(InputEvent event) { events_.push_back(std::move(event)); }
    void click(float x, float y) {
        inject({InputKind::PointerDown, x, y, {}});
        inject({InputKind::PointerUp, x, y, {}});
    }
    void key(std::string name) { inject({InputKind::KeyDown, 0, 0, std::move(name)}); }
    void resize(int width, int height) { width_ = width, height_ = height; }

    const Frame& lastFrame() const { return last_; }
    int presentedCount() const { return presented_; }
    const std::vector<std::string>& screenshots() const { return screenshots_; }
    const std::vector<DrawPicture>& prepared() const { return prepared_; }
    const std::vector<DrawText>& preparedTexts() const { return preparedTexts_; }
    const PictureSource& pictureSource() const { return pictures_; }

private:
    int width_, height_;
    PictureSource pictures_;
    Frame last_;
    int presented_ = 0;
    std::vector<InputEvent> events_;
    std::vector<std::string> screenshots_;
    std::vector<DrawPicture> prepared_;
    std::vector<DrawPicture> later_;
    std::vector<DrawText> preparedTexts_;
    std::vector<DrawText> laterTexts_;
};

}  // namespace selva::platform
